// The HTTP HEAD request that checks what a web address serves.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

struct HeadResponse {
  long statusCode = 0;
  std::string status;       // "404 Not Found": the code and the reason phrase
  std::string contentType;  // the first Content-Type value; empty when absent
};

// Sends a HEAD request (http and https only), following up to 10 redirects,
// without a time-out, through the proxies named by the usual variables. The
// response is the last one of the redirect chain.
Result<HeadResponse> HeadRequest(const std::string& url);

// The standard reason phrase of a status code ("Not Found" for 404); empty
// for codes without one.
std::string StatusPhrase(long code);

}  // namespace velum
