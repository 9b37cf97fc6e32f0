// HTTP requests: the HEAD request that checks what a web address serves, and
// the GET requests that download archives and list repositories. One client
// (libcurl, in this process) for all of them.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace velum {

struct HeadResponse {
  long statusCode = 0;
  std::string status;       // "404 Not Found": the code and the reason phrase
  std::string contentType;  // the first Content-Type value; empty when absent
};

// Sends a HEAD request (http and https only), following up to 10 redirects,
// through the proxies named by the usual variables. The response is the last
// one of the redirect chain. A server that cannot be reached within the
// connection limit, or answers nothing within the stall limit, is given up
// on (see TransferLimits).
Result<HeadResponse> HeadRequest(const std::string& url);

struct GetRequest {
  std::string url;
  // The body goes into this file (created or truncated, mode 0600); empty:
  // into the response's `body`.
  std::string toFile;
  // A longer body stops the transfer with an error; so does one longer than
  // the download limit of TransferLimits.
  int64_t maxBytes = INT64_MAX;
};

struct GetResponse {
  long statusCode = 0;
  std::string status;       // as for HEAD
  std::string contentType;  // as for HEAD
  std::string body;         // when no file was named
  int64_t bytes = 0;        // body bytes received
};

// Sends a GET request as HeadRequest sends a HEAD (same redirects, proxies
// and limits), with the transfer's progress on the progress line. A body
// larger than the request's limit, a file that can't be written, or Ctrl-C
// (an error whose root has the code EINTR) ends it early; a server that can't
// be reached or stops answering within the limits gives an error whose root
// has the code ETIMEDOUT. A status of 400 or above is not
// an error here: the caller reads it.
Result<GetResponse> HttpGet(const GetRequest& request);

struct PostRequest {
  std::string url;
  std::string contentType;  // of the request's body
  std::string accept;       // the Accept header; empty: none
  std::string body;
  int64_t maxBytes = INT64_MAX;  // of the response's body, as for GET
};

// Sends a POST request with the body, as HttpGet sends a GET (same proxies,
// limits and progress line), the response's body in memory. A redirect is
// followed with the same request.
Result<GetResponse> HttpPost(const PostRequest& request);

// The standard reason phrase of a status code ("Not Found" for 404); empty
// for codes without one.
std::string StatusPhrase(long code);

}  // namespace velum
