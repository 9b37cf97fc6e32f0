#include "fetch/http.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "base/format.h"
#include "base/program_version.h"
#include "base/text.h"
#include "console/progress_line.h"
#include "fetch/curl_loader.h"
#include "fetch/progress_parse.h"
#include "fetch/transfer_watch.h"
#include "platform/file_writer.h"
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

// What a request is doing, seen from libcurl's callbacks.
struct Transfer {
  TransferWatch watch;
  HeaderState headers;
  int64_t maxBytes = 0;
  int64_t received = 0;
  std::string* body = nullptr;    // the body in memory, or
  FileWriter* file = nullptr;     // the body into a file
  bool tooLarge = false;
  std::optional<Error> writeFailure;
  int interrupt = 0;
  curl_off_t shown = 0;  // the amount last shown on the progress line
};

// The interrupt that ends a transfer: one recorded while work cleans up, or
// a stop of the whole run.
int interruptNow() {
  if (int signal = PendingInterrupt(); signal != 0) return signal;
  return StopSignal();
}

size_t onHeaderSeen(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // Any answer counts as one: the server is there.
  t->watch.heard = true;
  t->watch.lastNews = std::chrono::steady_clock::now();
  return onHeader(data, size, count, &t->headers);
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->received + static_cast<int64_t>(n) > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // libcurl stops with a write error
  }
  t->received += static_cast<int64_t>(n);
  if (t->file) {
    if (Status st = t->file->Write(std::string_view(data, n)); !st.ok()) {
      t->writeFailure = st.error();
      return 0;
    }
  } else if (t->body) {
    t->body->append(data, n);
  }
  return n;
}

// About once a second and whenever data comes: the progress line, the
// watch's limits and Ctrl-C.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (int signal = interruptNow(); signal != 0) {
    t->interrupt = signal;
    return 1;
  }
  if (now > 0 && now != t->shown) {
    t->shown = now;
    TransferProgress p{.phase = "downloading"};
    if (total > 0) p.percent = static_cast<int>(now * 100 / total);
    p.amount = ByteCountText(now);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                   t->watch.started)
                         .count();
    if (seconds > 0.5) {
      p.rate = ByteCountText(static_cast<int64_t>(static_cast<double>(now) / seconds)) + "/s";
    }
    NoteTransfer(t->watch, ProgressText(p));
  }
  return TickTransfer(t->watch) ? 0 : 1;
}

using Handle = std::unique_ptr<CURL, void (*)(CURL*)>;

// A request for `url` with the settings every request shares: HTTP and HTTPS
// only, up to 10 redirects, the usual proxies, velum's user agent, the
// connection limit of the watch and a low-speed limit at its stall limit.
void setUp(const CurlApi& curl, CURL* h, const std::string& url, Transfer& t,
           const std::string& agent, char* errorText) {
  curl.easy_setopt(h, CURLOPT_URL, url.c_str());
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl.easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeaderSeen);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(t.watch.limits.connect));
  curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1000L);
  curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.watch.limits.stall));
  curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl.easy_setopt(h, CURLOPT_XFERINFODATA, &t);
}

// Runs the request; the error says why it ended early.
Status perform(const CurlApi& curl, CURL* h, Transfer& t, const char* errorText) {
  CURLcode rc = curl.easy_perform(h);
  EndTransfer(t.watch);
  if (rc == CURLE_OK) return {};
  if (t.interrupt != 0) {
    return Error(Sprintf("interrupted by signal %d", t.interrupt), EINTR);
  }
  if (rc == CURLE_ABORTED_BY_CALLBACK && !t.watch.stopReason.empty()) {
    return Error(t.watch.stopReason, ETIMEDOUT);
  }
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    return Errorf("%s sent more than %s", t.watch.host, ByteCountText(t.maxBytes));
  }
  if (t.writeFailure) return *t.writeFailure;
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    curl_off_t connected = 0;
    curl.easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0) {
      return Error(Sprintf("couldn't connect to %s within %d s", t.watch.host,
                           t.watch.limits.connect),
                   ETIMEDOUT);
    }
    if (!t.watch.heard) {
      return Error(Sprintf("no answer from %s within %d s", t.watch.host, t.watch.limits.stall),
                   ETIMEDOUT);
    }
    return Error(Sprintf("the download from %s stalled: under 1 KB/s for %d s", t.watch.host,
                         t.watch.limits.stall),
                 ETIMEDOUT);
  }
  return Error(errorText[0] ? std::string(errorText) : std::string(curl.easy_strerror(rc)));
}

// The status line of the last response as "CODE REASON".
std::string statusOf(const CurlApi& curl, CURL* h, const HeaderState& headers, long& code) {
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  std::string reason = headers.reason.empty() ? StatusPhrase(code) : headers.reason;
  std::string status = std::to_string(code);
  if (!reason.empty()) status += " " + reason;
  return status;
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
  Handle handle(curl.easy_init(), curl.easy_cleanup);
  if (!handle) return Errorf("HEAD %s: couldn't start an HTTP request", url);

  Transfer t{.watch = StartTransfer(url)};
  char errorText[CURL_ERROR_SIZE] = {0};
  std::string agent = std::string("velum/") + VersionString;
  CURL* h = handle.get();
  setUp(curl, h, url, t, agent, errorText);
  curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
  if (Status st = perform(curl, h, t, errorText); !st.ok()) {
    return Errorf("HEAD %s: %w", url, st.error());
  }
  HeadResponse response;
  response.status = statusOf(curl, h, t.headers, response.statusCode);
  response.contentType = t.headers.contentType;
  return response;
}

namespace {

// A GET, or a POST when `post` is given.
Result<GetResponse> transfer(const std::string& method, const std::string& url,
                             const std::string& toFile, int64_t requestMax,
                             const PostRequest* post) {
  auto loaded = LoadCurl();
  if (!loaded.ok()) return Errorf("%s %s: %w", method, url, loaded.error());
  const CurlApi& curl = **loaded;
  Handle handle(curl.easy_init(), curl.easy_cleanup);
  if (!handle) return Errorf("%s %s: couldn't start an HTTP request", method, url);

  GetResponse response;
  std::optional<FileWriter> file;
  if (!toFile.empty()) {
    auto created = FileWriter::Create(toFile, 0600);
    if (!created.ok()) return Errorf("%s %s: %w", method, url, created.error());
    file.emplace(std::move(*created));
  }
  TransferWatch watch = StartTransfer(url);
  int64_t maxBytes = std::min(requestMax, watch.limits.maxDownload);
  Transfer t{.watch = std::move(watch),
             .maxBytes = maxBytes,
             .body = &response.body,
             .file = file ? &*file : nullptr};
  char errorText[CURL_ERROR_SIZE] = {0};
  std::string agent = std::string("velum/") + VersionString;
  CURL* h = handle.get();
  setUp(curl, h, url, t, agent, errorText);
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl.slist_free_all);
  if (post) {
    std::vector<std::string> lines = {"Content-Type: " + post->contentType, "Expect:"};
    if (!post->accept.empty()) lines.push_back("Accept: " + post->accept);
    for (const std::string& line : lines) {
      curl_slist* longer = curl.slist_append(headers.get(), line.c_str());
      if (!longer) return Errorf("%s %s: out of memory", method, url);
      (void)headers.release();
      headers.reset(longer);
    }
    curl.easy_setopt(h, CURLOPT_POST, 1L);
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, post->body.data());
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(h, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  } else {
    curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  curl.easy_setopt(h, CURLOPT_WRITEDATA, &t);
  Status done = perform(curl, h, t, errorText);
  if (file) {
    Status closed = file->Close();
    if (done.ok() && !closed.ok()) done = closed;
  }
  if (!done.ok()) return Errorf("%s %s: %w", method, url, done.error());
  response.status = statusOf(curl, h, t.headers, response.statusCode);
  response.contentType = t.headers.contentType;
  response.bytes = t.received;
  return response;
}

}  // namespace

Result<GetResponse> HttpGet(const GetRequest& request) {
  return transfer("GET", request.url, request.toFile, request.maxBytes, nullptr);
}

Result<GetResponse> HttpPost(const PostRequest& request) {
  return transfer("POST", request.url, "", request.maxBytes, &request);
}

}  // namespace velum
