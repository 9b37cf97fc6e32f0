#include "fetch/repository_archive.h"

#include <cerrno>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "console/printers.h"
#include "fetch/cache_move.h"
#include "fetch/clone_record.h"
#include "fetch/forge.h"
#include "fetch/git.h"
#include "fetch/gitmodules.h"
#include "fetch/http.h"
#include "fetch/kept_listings.h"
#include "fetch/ref_listing.h"
#include "fetch/submodule_commits.h"
#include "fetch/unzip.h"
#include "fetch/upload_pack.h"
#include "fetch/url_rewrite.h"
#include "platform/fs.h"
#include "theme/infer.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

// A reference advertisement is small; a larger answer is not one.
constexpr int64_t kMaxAdvertisementBytes = 16 << 20;
// Where an archive is downloaded and unpacked, inside the download folder.
constexpr const char* kWorkFolder = ".velum-archive";

bool overHttp(const std::string& address) {
  return address.starts_with("https://") || address.starts_with("http://");
}

Error needsGit(const std::string& address, const std::string& why) {
  return Errorf("git is needed for %s (%s), and %s", address, why, WhyNoGit());
}

// The remote's listing over HTTP; nothing when no repository answers.
Result<std::optional<std::string>> listOverHttp(const std::string& address) {
  if (!overHttp(address)) {
    // Only git reaches git://, ssh and local repositories; any other scheme
    // holds none.
    std::string scheme = ToLowerSimple(address.substr(0, address.find("://")));
    if (address.find("://") == std::string::npos || scheme == "git" || scheme == "ssh" ||
        scheme == "git+ssh" || scheme == "ssh+git" || scheme == "file") {
      return needsGit(address, "it is not an http or https address");
    }
    return std::optional<std::string>();
  }
  std::string base = RewrittenForUser(address);
  if (!overHttp(base)) {
    return needsGit(address, Sprintf("it is rewritten to %s", base));
  }
  while (base.ends_with("/")) base.pop_back();
  d("listing %s", base);
  auto response = HttpGet(
      {.url = base + "/info/refs?service=git-upload-pack", .maxBytes = kMaxAdvertisementBytes});
  if (!response.ok()) {
    const Error& e = response.error();
    // Ctrl-C, and a server that never answers, end the run; any other
    // failure (no such host, no connection) means no repository, as for git.
    if (e.root().code() == EINTR || e.root().code() == ETIMEDOUT) return e.root();
    d("no repository at %s: %s", address, e.text());
    return std::optional<std::string>();
  }
  if (response->statusCode != 200 || !IsUploadPackAdvertisement(response->body)) {
    d("no repository at %s: %s", address, response->status);
    return std::optional<std::string>();
  }
  auto listing = ListingFromAdvertisement(response->body);
  if (!listing.ok()) return Errorf("while listing %s: %w", address, listing.error());
  return std::optional<std::string>(std::move(*listing));
}

// The listing made earlier in this run (resolving the address, checking for
// updates), if any, else a new one.
Result<std::string> remoteListing(const std::string& address) {
  if (auto kept = KeptListing(address)) return std::move(*kept);
  return ListingOverHttp(address);
}

// The commit to fetch for a reference: a full object id as it is, else what
// the listing says (a branch, a tag, HEAD); an abbreviated id as it is.
Result<std::string> commitFor(const std::string& listing, const std::string& ref,
                              std::string_view what) {
  if (IsObjectId(ref)) return ref;
  // A tag is looked for among tags, a branch among branches.
  std::string full = ref;
  if (what == "tag" && !ref.starts_with("refs/")) full = "refs/tags/" + ref;
  if (what == "branch" && ref != "HEAD" && !ref.starts_with("refs/")) full = "refs/heads/" + ref;
  if (auto commit = CommitInListing(listing, full)) return *commit;
  bool hex = !ref.empty() && ref.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (what == "commit" && hex && ref.size() >= 4) return ref;
  return Errorf("the remote has no %s %q", what, ref);
}

// The name of the branch a reference fetched as a branch stands for; for
// HEAD, the first branch the listing gives at HEAD's commit (none when no
// branch is there).
std::string branchName(std::string_view listing, const std::string& ref) {
  constexpr std::string_view kHeads = "refs/heads/";
  if (ref != "HEAD") return ref.starts_with(kHeads) ? ref.substr(kHeads.size()) : ref;
  auto head = CommitInListing(listing, "HEAD");
  if (!head) return "";
  for (const std::string& line : Split(std::string(listing), "\n")) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.substr(0, tab) != *head) continue;
    std::string name = line.substr(tab + 1);
    if (name.starts_with(kHeads)) return name.substr(kHeads.size());
  }
  return "";
}

// Removes everything in the folder (a download that is replaced).
Status emptyFolder(const std::string& folder) {
  auto names = ListDir(folder);
  if (!names.ok()) return names.error();
  for (const std::string& name : *names) {
    if (Status st = RemoveAll(JoinPaths(folder, name)); !st.ok()) return st;
  }
  return {};
}

// Downloads the archive at `url` and unpacks it into `folder`, without the
// archive's single top folder (every forge puts one, REPO-REF, around the
// files).
Status fetchArchive(const std::string& url, const std::string& folder) {
  std::string work = JoinPaths(folder, kWorkFolder);
  std::string archive = JoinPaths(work, "archive.zip");
  std::string unpacked = JoinPaths(work, "unpacked");
  if (Status st = MakeDirs(unpacked, 0700); !st.ok()) return st;
  d("Downloading %s", url);
  auto response = HttpGet({.url = url, .toFile = archive});
  if (!response.ok()) return Errorf("couldn't download the archive: %w", response.error());
  if (response->statusCode >= 400) {
    return Errorf("couldn't download the archive %s: server returned %s", url, response->status);
  }
  if (auto paths = Unzip(archive, unpacked); !paths.ok()) {
    return Errorf("while unzipping %s: %w", url, paths.error());
  }
  auto top = ListDir(unpacked);
  if (!top.ok()) return top.error();
  std::string from = unpacked;
  if (top->size() == 1 && IsDirectory(JoinPaths(unpacked, top->front())) &&
      !IsSymlink(JoinPaths(unpacked, top->front()))) {
    from = JoinPaths(unpacked, top->front());
  }
  auto names = ListDir(from);
  if (!names.ok()) return names.error();
  for (const std::string& name : *names) {
    if (name == kWorkFolder) return Errorf("the archive holds %s, a name velum uses itself", name);
    // A repository folder that came with the files is not the theme's: it
    // would answer for what was fetched. It goes with the work folder.
    if (name == ".git") continue;
    if (Status st = RenameNoReplace(JoinPaths(from, name), JoinPaths(folder, name)); !st.ok()) {
      return st;
    }
  }
  return RemoveAll(work);
}

// How deep submodules of submodules go, and how many a theme may have in
// all.
constexpr int kMaxSubmoduleDepth = 8;
constexpr int kMaxSubmodules = 100;

// Makes the folder of a submodule at `path` inside `root` (checked to stay
// inside), refusing links and files on the way, and an existing folder that
// is not empty.
Result<std::string> submoduleFolder(const std::string& root, const std::string& path) {
  std::string folder = root;
  for (const std::string& part : Split(path, "/")) {
    if (part.empty()) continue;
    folder = JoinPaths(folder, part);
    if (IsSymlink(folder)) return Errorf("%s is a link", folder);
    auto kind = StatPath(folder);
    if (!kind.ok()) return kind.error();
    if (*kind == FileKind::Missing) {
      if (Status st = MakeDirs(folder, 0777); !st.ok()) return st.error();
    } else if (*kind != FileKind::Directory) {
      return Errorf("%s is not a folder", folder);
    }
  }
  auto names = ListDir(folder);
  if (!names.ok()) return names.error();
  if (!names->empty()) return Errorf("%s is not empty", folder);
  return folder;
}

// Fetches the submodules the .gitmodules of `folder` declares, each as its
// forge's archive of the commit that `commit` of the repository at `address`
// records for it, then theirs.
Status fetchSubmodules(const std::string& address, const std::string& commit,
                       const std::string& folder, int depth, int& count) {
  std::string file = JoinPaths(folder, ".gitmodules");
  if (auto kind = StatPath(file); !kind.ok() || *kind == FileKind::Missing) return {};
  auto text = ReadRegularFile(file, 1 << 20);
  if (!text.ok()) return Errorf("couldn't read the submodules of %s: %w", address, text.error());
  std::vector<SubmoduleEntry> subs = ParseGitmodules(*text);
  if (subs.empty()) return {};
  if (depth >= kMaxSubmoduleDepth) {
    return Errorf("the submodule %q of %s lies deeper than %d levels of submodules",
                  VisibleText(subs.front().path), address, kMaxSubmoduleDepth);
  }
  if (!IsObjectId(commit)) {
    return Errorf("the submodule %q of %s can't be found without git at the abbreviated commit %s",
                  VisibleText(subs.front().path), address, commit);
  }
  d("reading at which commits the submodules of %s are", address);
  auto objects = FetchCommitTrees(address, commit);
  if (!objects.ok()) {
    return Errorf("couldn't read at which commit the submodule %q of %s is: %w",
                  VisibleText(subs.front().path), address, objects.error());
  }
  for (const SubmoduleEntry& sub : subs) {
    std::string shown = VisibleText(sub.path);
    if (++count > kMaxSubmodules) {
      return Errorf("the submodule %q is one more than the %d a theme may have", shown,
                    kMaxSubmodules);
    }
    if (!IsSafeSubmodulePath(sub.path)) {
      return Errorf("the submodule %q would be placed outside the theme's folder", shown);
    }
    auto recorded = SubmoduleCommit(*objects, commit, sub.path);
    if (!recorded.ok()) return Errorf("the submodule %q: %w", shown, recorded.error());
    if (!*recorded) {
      // As git does: a .gitmodules entry without its submodule is passed over.
      d("the commit %s records no submodule at %s", commit, shown);
      continue;
    }
    const std::string& subCommit = **recorded;
    auto subAddress = SubmoduleAddress(address, sub.url);
    if (!subAddress.ok()) return Errorf("the submodule %q: %w", shown, subAddress.error());
    std::string at = VisibleText(*subAddress);
    Forge forge = ForgeOf(*subAddress);
    if (forge == Forge::Unknown) {
      return Errorf(
          "the submodule %q at %s can't be fetched without git: velum fetches archives "
          "from GitHub, GitLab, Gitea, Forgejo and Codeberg only; %s",
          shown, at, WhyNoGit());
    }
    auto target = submoduleFolder(folder, sub.path);
    if (!target.ok()) {
      return Errorf("couldn't place the submodule %q: %w", shown, target.error());
    }
    d("Fetching the submodule %s from %s at %s", shown, at, subCommit);
    if (Status st = fetchArchive(
            RewrittenForUser(ForgeArchiveAddress(forge, *subAddress, subCommit)), *target);
        !st.ok()) {
      return Errorf("couldn't fetch the submodule %q from %s: %w", shown, at, st.error());
    }
    if (Status st = fetchSubmodules(*subAddress, subCommit, *target, depth + 1, count); !st.ok()) {
      return st;
    }
  }
  return {};
}

// The reference a manifest settles on: its tag, else its commit, else its
// branch (in a clone the later checkouts win the same way); empty for none.
std::pair<std::string, std::string_view> manifestRef(const Manifest& m) {
  if (!m.Tag.empty()) return {m.Tag, "tag"};
  if (!m.Commit.empty()) return {m.Commit, "commit"};
  if (!m.Branch.empty()) return {m.Branch, "branch"};
  return {"", ""};
}

}  // namespace

Result<std::string> ListingOverHttp(const std::string& address) {
  auto listing = listOverHttp(address);
  if (!listing.ok()) return listing.error();
  if (!*listing) return Errorf("no Git repository answers at %s", address);
  KeepListing(address, **listing);
  return std::move(**listing);
}

Result<bool> ListRepositoryOverHttp(const std::string& address) {
  auto listing = listOverHttp(address);
  if (!listing.ok()) return listing.error();
  if (!*listing) return false;
  KeepListing(address, **listing);
  return true;
}

Result<Manifest> DownloadRepositoryArchive(const std::string& address, const std::string& tempDir,
                                           const std::string& cacheDir,
                                           const std::optional<Manifest>& manifest,
                                           const std::string& branch) {
  if (!overHttp(address)) return needsGit(address, "it is not an http or https address");
  Forge forge = ForgeOf(address);
  if (forge == Forge::Unknown) {
    return needsGit(address,
                    "velum fetches archives from GitHub, GitLab, Gitea, Forgejo and "
                    "Codeberg only");
  }
  if (Status st = MakeDirs(cacheDir, 0777); !st.ok()) {
    return Errorf("could not create directory to download to: %w", st.error());
  }
  if (Status st = MakeDirs(tempDir, 0777); !st.ok()) {
    return Errorf("could not create directory to download to: %w", st.error());
  }

  auto listing = remoteListing(address);
  if (!listing.ok()) return listing.error();
  // A cached copy made when the remote was the same is the same copy.
  if (!manifest && branch.empty()) {
    if (auto cached = UnchangedCachedTheme(cacheDir, address, *listing)) return *cached;
  }

  Manifest result = manifest.value_or(Manifest{});
  std::string ref = branch.empty() ? "HEAD" : branch;
  std::string_view what = "branch";
  if (manifest) {
    if (auto [wanted, kind] = manifestRef(*manifest); !wanted.empty()) {
      ref = wanted;
      what = kind;
    }
  }
  auto commit = commitFor(*listing, ref, what);
  if (!commit.ok()) return commit.error();
  std::string fetched = *commit;
  std::string fetchedBranch = what == "branch" ? branchName(*listing, ref) : "";
  d("Fetching %s at %s as %s's archive", address, *commit, ForgeName(forge));
  if (Status st =
          fetchArchive(RewrittenForUser(ForgeArchiveAddress(forge, address, *commit)), tempDir);
      !st.ok()) {
    return st.error();
  }

  if (!manifest) {
    std::string path = JoinPaths(tempDir, "velum.yaml");
    if (auto kind = StatPath(path); kind.ok() && *kind == FileKind::Missing) {
      // A theme as published, without velum.yaml: its layout says what to install.
      auto inferred = InferredManifest(tempDir, address);
      if (!inferred.ok()) return inferred.error();
      result = std::move(*inferred);
    } else {
      ManifestLoad load = LoadManifest(path);
      if (load.error) return Errorf("could not load manifest: %w", *load.error);
      result = load.manifest;
    }
    // The branch, commit or tag the repository's own manifest asks for.
    if (auto [wanted, kind] = manifestRef(result); !wanted.empty()) {
      auto other = commitFor(*listing, wanted, kind);
      if (!other.ok()) return Errorf("while switching to %s %q: %w", kind, wanted, other.error());
      if (*other != *commit) {
        d("switching to %s %q", kind, wanted);
        if (Status st = emptyFolder(tempDir); !st.ok()) return st.error();
        if (Status st = fetchArchive(RewrittenForUser(ForgeArchiveAddress(forge, address, *other)),
                                     tempDir);
            !st.ok()) {
          return Errorf("while switching to %s %q: %w", kind, wanted, st.error());
        }
        fetched = *other;
        fetchedBranch = kind == "branch" ? branchName(*listing, wanted) : "";
      }
    }
  }
  int submodules = 0;
  if (Status st = fetchSubmodules(address, fetched, tempDir, 0, submodules); !st.ok()) {
    return st.error();
  }
  if (result.Name().empty()) return Error("manifest has no name");
  if (Status st = WriteCloneRecord(tempDir, address, *listing); !st.ok()) {
    return Errorf("couldn't record where %s comes from: %w", tempDir, st.error());
  }
  if (Status st = WriteFetchedCommit(tempDir, {.commit = fetched, .branch = fetchedBranch});
      !st.ok()) {
    return Errorf("couldn't record where %s comes from: %w", tempDir, st.error());
  }

  if (Status st = PlaceInCache(tempDir, result.DownloadedTo, cacheDir); !st.ok()) return st.error();
  return result;
}

}  // namespace velum
