#include "fetch/curl_loader.h"

#include <string>

namespace velum {

namespace {

// On Windows libcurl is linked into velum.exe (there is no system library
// to load by name): the table is filled from the linked functions.
struct Loaded {
  CurlApi api{};
  std::string failure;  // empty when ready
};

Loaded load() {
  Loaded out;
  CurlApi& a = out.api;
  a.global_init = &curl_global_init;
  a.easy_init = &curl_easy_init;
  a.easy_setopt = &curl_easy_setopt;
  a.easy_perform = &curl_easy_perform;
  a.easy_getinfo = &curl_easy_getinfo;
  a.easy_cleanup = &curl_easy_cleanup;
  a.easy_strerror = &curl_easy_strerror;
  a.url = &curl_url;
  a.url_set = &curl_url_set;
  // Older headers declare the handle without const; the call is the same.
  a.url_get = reinterpret_cast<decltype(a.url_get)>(&curl_url_get);
  a.url_cleanup = &curl_url_cleanup;
  a.url_strerror = &curl_url_strerror;
  a.free = &curl_free;
  CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) out.failure = std::string("couldn't initialise libcurl: ") + a.easy_strerror(rc);
  return out;
}

}  // namespace

Result<const CurlApi*> LoadCurl() {
  static const Loaded loaded = load();  // once per process
  if (!loaded.failure.empty()) return Error(loaded.failure);
  return &loaded.api;
}

}  // namespace velum
