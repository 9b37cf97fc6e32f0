// libcurl, loaded on first use rather than at start-up: the library pulls in
// many shared libraries of its own, and most runs never touch the network.
#pragma once

#include <curl/curl.h>

#include "base/error.h"

namespace velum {

// The few libcurl functions velum calls, resolved from the loaded library.
struct CurlApi {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* handle);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* handle);
  const char* (*easy_strerror)(CURLcode code);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU* handle, CURLUPart part, const char* content, unsigned int flags);
  CURLUcode (*url_get)(const CURLU* handle, CURLUPart part, char** content, unsigned int flags);
  void (*url_cleanup)(CURLU* handle);
  const char* (*url_strerror)(CURLUcode code);  // may be null (older libraries)
  void (*free)(void* p);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

// Loads libcurl once per process (with curl_global_init) and returns its
// functions; later calls return the same table, or the same error when the
// library could not be loaded.
Result<const CurlApi*> LoadCurl();

}  // namespace velum
