#include "fetch/resolve.h"

#include <re2/re2.h>

#include <cerrno>
#include <memory>

#include "base/paths.h"
#include "base/text.h"
#include "console/printers.h"
#include "fetch/clone_record.h"
#include "fetch/curl_loader.h"
#include "fetch/forge.h"
#include "fetch/git.h"
#include "fetch/kept_listings.h"
#include "fetch/local_reference.h"
#include "fetch/repository_archive.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/dirs.h"
#include "state/settings.h"

namespace velum {

namespace {

// Forge names: no "." in the owner, so that "example.com/x" keeps its
// host-qualified meaning.
const RE2& shorthandPattern() {
  static const RE2 re(R"(^[A-Za-z0-9_-]+/[A-Za-z0-9_.-]+$)");
  return re;
}

// SCHEME://HOST/OWNER/REPO followed by a forge's path to a branch.
const RE2& branchAddressPattern() {
  static const RE2 re(
      R"(^([A-Za-z][A-Za-z0-9+.-]*://[^/]+/[^/]+/[^/]+)/(?:-/tree|tree|src/branch)/(.+?)/*$)");
  return re;
}

const RE2& hostQualifiedPattern() {
  static const RE2 re(R"(^\w+\.\w+/.*$)");
  return re;
}

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Acceptable as an absolute request target: "scheme:..." or "/...", without
// control characters.
bool isRequestTarget(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  if (text.empty()) return false;
  if (text[0] == '/') return true;
  if (!isAlpha(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return true;
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// Every "%" outside the query starts a two-digit hexadecimal escape.
bool escapesWellFormed(const std::string& text) {
  size_t fragment = text.find('#');
  size_t query = text.find('?');
  if (query > fragment) query = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (query != std::string::npos && i > query && i < fragment) continue;
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

bool hasPart(const CurlApi& curl, CURLU* url, CURLUPart part) {
  char* value = nullptr;
  CURLUcode rc = curl.url_get(url, part, &value, 0);
  bool present = rc == CURLUE_OK && value && value[0] != '\0';
  if (value) curl.free(value);
  return present;
}

// Whether the text is a valid URL; an error only when libcurl, which parses
// it, cannot be loaded.
Result<bool> checkURL(const std::string& text) {
  if (!isRequestTarget(text) || !escapesWellFormed(text)) return false;
  auto curl = LoadCurl();
  if (!curl.ok()) return curl.error();
  const CurlApi& api = **curl;
  std::unique_ptr<CURLU, void (*)(CURLU*)> url(api.url(), api.url_cleanup);
  if (!url) return Error("couldn't parse a URL: out of memory");
  if (api.url_set(url.get(), CURLUPART_URL, text.c_str(),
                  CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return false;
  }
  return hasPart(api, url.get(), CURLUPART_SCHEME) && hasPart(api, url.get(), CURLUPART_HOST);
}

}  // namespace

bool isValidURL(const std::string& text) {
  auto valid = checkURL(text);
  if (!valid.ok()) d("%s", valid.error().text());
  return valid.ok() && *valid;
}

namespace {

// Whether `git ls-remote` lists a repository at the address (without git:
// whether its smart-HTTP endpoint does). Exit status 128
// means "no repository here"; other failures warn and count as none. An
// interrupt, or a server that never answered, is an error: the run ends, and
// trying the address as a zip archive would only wait as long again.
Result<bool> listsRepository(const std::string& address) {
  // Listed already in this run (a check for updates).
  if (KeptListing(address)) return true;
  // Without git, the remote's smart-HTTP endpoint is asked instead.
  if (!GitAvailable()) return ListRepositoryOverHttp(address);
  ProcessResult r = RunGit({"ls-remote", address});
  if (r.ok()) return true;
  if (r.interrupted || StopSignal() != 0) {
    Status stop = StopRequested();
    return stop.ok() ? Error("interrupted", EINTR) : stop.error();
  }
  if (r.stopped) return Error(r.failure);
  if (r.started && r.exitStatus == 128) return false;
  warn("could not determine clonability of %s: while running git-ls-remote: %w: %s\n", address,
       r.error(), r.output);
  return false;
}

// Whether the address holds a repository if anything: one only git reaches
// (git://, ssh), or an OWNER/REPOSITORY address on a forge.
bool repositoryIfAnything(const std::string& address) {
  std::string scheme = ToLowerSimple(address.substr(0, address.find("://")));
  if (scheme != "http" && scheme != "https") return true;
  if (ForgeOf(address) == Forge::Unknown) return false;
  if (address.find_first_of("?#") != std::string::npos) return false;
  std::string_view rest(address);
  rest.remove_prefix(rest.find("://") + 3);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  int parts = 0;
  for (const std::string& part : Split(rest.substr(slash + 1), "/")) {
    if (!part.empty()) ++parts;
  }
  return parts == 2;
}

// A repository address that the download's clone may decide about alone:
// git is there, the address was not listed in this run and no cached copy
// of it waits to be compared with the remote.
bool cloneMayDecide(const std::string& address) {
  return GitAvailable() && !KeptListing(address) && CachedCloneOf(CacheDir(), address).empty();
}

}  // namespace

Result<bool> ListsRepository(const std::string& address) {
  return listsRepository(address);
}

bool isURLClonable(const std::string& address) {
  auto listed = listsRepository(address);
  return listed.ok() && *listed;
}

bool IsLocalReference(const std::string& text) {
  return IsLocalReferenceOn(text, OSName());
}

namespace {

Result<ResolvedURL> resolveLocal(const std::string& text) {
  const std::string osName = OSName();
  std::string workingDir;
  if (LocalReferenceIsRelative(text, osName)) {
    auto cwd = WorkingDir();
    if (!cwd.ok()) return Errorf("could not get working directory: %w", cwd.error());
    workingDir = *cwd;
  }
  std::string path = CleanPath(LocalReferencePath(text, osName, HomeDir(), workingDir));
  auto kind = StatPath(path);
  if (!kind.ok()) return kind.error();
  if (*kind != FileKind::Directory) return Errorf("%q is not a folder holding a theme", path);
  return ResolvedURL{path, kKindLocal};
}

}  // namespace

Result<ResolvedURL> ResolveURL(const std::string& text, bool cloneDecides) {
  if (IsLocalReference(text)) return resolveLocal(text);
  std::string address;
  if (RE2::FullMatch(text, shorthandPattern())) {
    address = DefaultGitHostBase() + text;
    if (cloneDecides && cloneMayDecide(address)) {
      return ResolvedURL{.address = address, .kind = kKindGit, .unlisted = true, .shorthand = true};
    }
    // Listed once: what it answers decides the kind too.
    auto listed = listsRepository(address);
    if (!listed.ok()) return listed.error();
    if (!*listed) return Errorf("%s is not clonable. Make sure it exists", address);
    return ResolvedURL{address, kKindGit};
  } else if (RE2::FullMatch(text, hostQualifiedPattern())) {
    address = "https://" + text;
    auto valid = checkURL(address);
    if (!valid.ok()) return valid.error();
    if (!*valid) return Errorf("%q is not a valid URL", address);
  } else {
    auto valid = checkURL(text);
    if (!valid.ok()) return valid.error();
    if (!*valid) return ResolvedURL{text, kKindBare};
    address = text;
  }
  std::string repository, branch;
  if (RE2::FullMatch(address, branchAddressPattern(), &repository, &branch)) {
    return ResolvedURL{repository, kKindGit, branch};
  }
  if (cloneDecides && repositoryIfAnything(address) && cloneMayDecide(address)) {
    return ResolvedURL{.address = address, .kind = kKindGit, .unlisted = true};
  }
  auto listed = listsRepository(address);
  if (!listed.ok()) return listed.error();
  return ResolvedURL{address, *listed ? kKindGit : kKindWebsite};
}

}  // namespace velum
