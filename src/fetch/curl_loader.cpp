#include "fetch/curl_loader.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace velum {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

template <typename Fn>
bool resolve(void* library, const char* symbol, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(dlsym(library, symbol));
  if (!out && missing.empty()) missing = symbol;
  return out != nullptr;
}

struct Loaded {
  CurlApi api{};
  std::string failure;  // empty when loaded
};

Loaded load() {
  Loaded l;
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    l.failure = std::string("couldn't load ") + kLibraryName + ": " + (why ? why : "unknown error");
    return l;
  }
  std::string missing;
  CurlApi& a = l.api;
  resolve(library, "curl_global_init", a.global_init, missing);
  resolve(library, "curl_easy_init", a.easy_init, missing);
  resolve(library, "curl_easy_setopt", a.easy_setopt, missing);
  resolve(library, "curl_easy_perform", a.easy_perform, missing);
  resolve(library, "curl_easy_getinfo", a.easy_getinfo, missing);
  resolve(library, "curl_easy_cleanup", a.easy_cleanup, missing);
  resolve(library, "curl_easy_strerror", a.easy_strerror, missing);
  resolve(library, "curl_url", a.url, missing);
  resolve(library, "curl_url_set", a.url_set, missing);
  resolve(library, "curl_url_get", a.url_get, missing);
  resolve(library, "curl_url_cleanup", a.url_cleanup, missing);
  resolve(library, "curl_free", a.free, missing);
  std::string optional;
  resolve(library, "curl_url_strerror", a.url_strerror, optional);
  if (!missing.empty()) {
    l.failure = std::string("couldn't load ") + kLibraryName + ": missing function " + missing;
    return l;
  }
  CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) {
    l.failure = std::string("couldn't initialise ") + kLibraryName + ": " + a.easy_strerror(rc);
  }
  return l;
}

}  // namespace

Result<const CurlApi*> LoadCurl() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.failure.empty()) return Error(loaded.failure);
  return &loaded.api;
}

}  // namespace velum
