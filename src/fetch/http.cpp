#include "fetch/http.h"

#include <chrono>
#include <memory>

#include "base/program_version.h"
#include "base/text.h"
#include "console/progress_line.h"
#include "fetch/curl_loader.h"
#include "fetch/transfer_watch.h"
#include "platform/signals.h"

namespace velum {

namespace {

// The status line and headers of the latest response seen; a new status line
// (after a redirect) starts over.
struct HeaderState {
  std::string reason;
  std::string contentType;
  bool haveContentType = false;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<HeaderState*>(user);
  size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.starts_with("HTTP/")) {
    *state = HeaderState{};
    // "HTTP/1.1 404 Not Found": the reason follows the code.
    size_t codeStart = line.find(' ');
    if (codeStart != std::string::npos) {
      size_t reasonStart = line.find(' ', codeStart + 1);
      if (reasonStart != std::string::npos) state->reason = TrimSpace(line.substr(reasonStart + 1));
    }
    return n;
  }
  size_t colon = line.find(':');
  if (colon == std::string::npos || state->haveContentType) return n;
  if (ToLowerSimple(line.substr(0, colon)) == "content-type") {
    state->contentType = TrimSpace(line.substr(colon + 1));
    state->haveContentType = true;
  }
  return n;
}

// While the request waits: "waiting for HOST…" after a quiet spell, and an
// end to it on Ctrl-C.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* watch = static_cast<TransferWatch*>(user);
  if (PendingInterrupt() != 0) return 1;
  (void)TickTransfer(*watch);  // the limits themselves are libcurl's
  return 0;
}

}  // namespace

std::string StatusPhrase(long code) {
  switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

Result<HeadResponse> HeadRequest(const std::string& url) {
  auto loaded = LoadCurl();
  if (!loaded.ok()) return Errorf("HEAD %s: %w", url, loaded.error());
  const CurlApi& curl = **loaded;
  std::unique_ptr<CURL, void (*)(CURL*)> handle(curl.easy_init(), curl.easy_cleanup);
  if (!handle) return Errorf("HEAD %s: couldn't start an HTTP request", url);

  HeaderState state;
  char errorText[CURL_ERROR_SIZE] = {0};
  std::string agent = std::string("velum/") + VersionString;
  CURL* h = handle.get();
  curl.easy_setopt(h, CURLOPT_URL, url.c_str());
  curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl.easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, &state);
  // A server that cannot be reached, or answers under 1 KB/s, is given up on.
  TransferWatch watch = StartTransfer(url);
  curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(watch.limits.connect));
  curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1000L);
  curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(watch.limits.stall));
  curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl.easy_setopt(h, CURLOPT_XFERINFODATA, &watch);

  CURLcode rc = curl.easy_perform(h);
  EndTransfer(watch);
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    curl_off_t connected = 0;
    curl.easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0) {
      return Errorf("HEAD %s: couldn't connect to %s within %d s", url, watch.host,
                    watch.limits.connect);
    }
    return Errorf("HEAD %s: %s sent nothing for %d s", url, watch.host, watch.limits.stall);
  }
  if (rc != CURLE_OK) {
    std::string why = errorText[0] ? std::string(errorText) : std::string(curl.easy_strerror(rc));
    return Errorf("HEAD %s: %s", url, why);
  }
  HeadResponse response;
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.statusCode);
  std::string reason = state.reason.empty() ? StatusPhrase(response.statusCode) : state.reason;
  response.status = std::to_string(response.statusCode);
  if (!reason.empty()) response.status += " " + reason;
  response.contentType = state.contentType;
  return response;
}

}  // namespace velum
