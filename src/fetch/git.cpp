#include "fetch/git.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include "base/paths.h"
#include "base/text.h"
#include "console/printers.h"
#include "fetch/cache_move.h"
#include "fetch/clone_record.h"
#include "fetch/kept_listings.h"
#include "fetch/progress_parse.h"
#include "fetch/ref_files.h"
#include "fetch/transfer_watch.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "theme/infer.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

bool talksToRemote(const std::string& command) {
  return command == "clone" || command == "fetch" || command == "ls-remote" ||
         command == "submodule";
}

// Adds a configuration value to a git command's environment, after any the
// user's environment already gives (GIT_CONFIG_COUNT, GIT_CONFIG_KEY_n,
// GIT_CONFIG_VALUE_n), so that the command line stays as it is.
void addConfig(std::vector<std::pair<std::string, std::string>>& env, const std::string& key,
               const std::string& value) {
  unsigned long count = 0;
  if (auto given = GetEnv("GIT_CONFIG_COUNT")) {
    char* end = nullptr;
    count = std::strtoul(given->c_str(), &end, 10);
    if (end == given->c_str() || *end != '\0') count = 0;
  }
  std::string n = std::to_string(count);
  env.emplace_back("GIT_CONFIG_COUNT", std::to_string(count + 1));
  env.emplace_back("GIT_CONFIG_KEY_" + n, key);
  env.emplace_back("GIT_CONFIG_VALUE_" + n, value);
}

// A git command that reaches a remote at `address`: git's own low-speed
// limit (for http and https), a watch that gives up on a silent server (for
// every transport), and git's progress shown on the progress line.
ProcessResult runGitTransfer(const std::vector<std::string>& args, const std::string& workdir,
                             const std::string& address) {
  TransferWatch watch = StartTransfer(address);
  GitProgressReader reader;
  // http.lowSpeedLimit and http.lowSpeedTime
  std::vector<std::pair<std::string, std::string>> env = {
      {"GIT_TERMINAL_PROMPT", "0"},
      {"GIT_HTTP_LOW_SPEED_LIMIT", "1000"},
      {"GIT_HTTP_LOW_SPEED_TIME", std::to_string(watch.limits.stall)}};
  // A whole listing is one exchange in git's first protocol (the server's
  // opening advertisement) and two in the second (capabilities, then
  // ls-refs), both over HTTP and git://; the listing is the same.
  if (!args.empty() && args[0] == "ls-remote") addConfig(env, "protocol.version", "0");
  ProcessSpec spec{.program = "git",
                   .args = args,
                   .workdir = workdir,
                   .env = std::move(env),
                   .captureStderr = true,
                   .onOutput =
                       [&](std::string_view piece) {
                         if (auto p = ReadGitProgress(reader, piece)) {
                           NoteTransfer(watch, ProgressText(*p));
                         }
                       },
                   .onTick = [&] { return TickTransfer(watch); }};
  ProcessResult r = RunProcess(spec);
  EndTransfer(watch);
  r.output = WithoutGitProgress(r.output);
  if (r.stopped) r.failure = watch.stopReason;
  return r;
}

Status runGitStep(const std::vector<std::string>& args, const std::string& folder,
                  const std::string& address = "") {
  ProcessResult r = address.empty() ? RunGit(args, folder) : runGitTransfer(args, folder, address);
  if (!r.ok()) return Errorf("%w: %s", r.error(), r.output);
  return {};
}

// The origin address of a clone, as git records it.
std::string originOf(const std::string& folder) {
  ProcessResult r = RunGit({"config", "--get", "remote.origin.url"}, folder);
  return r.ok() ? TrimSpace(r.output) : std::string();
}

bool fileMissing(const std::string& path) {
  auto kind = StatPath(path);
  if (!kind.ok()) return IsNotFound(kind.error());
  return *kind == FileKind::Missing;
}

// A value taken from a manifest that begins with "-" would reach git as an
// option (a repository of "--upload-pack=..." runs a command): refused.
Status notAnOption(std::string_view what, const std::string& value) {
  if (!value.empty() && value[0] == '-') {
    return Errorf("refusing %s %q: it would be read as an option", what, value);
  }
  return {};
}

// Turns the shallow clone in `folder` into one of every branch and tag with
// their whole history, but without the blobs of older commits (fetched when
// a checkout needs them; a server that cannot filter sends everything), so
// that any branch, commit or tag can be checked out. Done once.
Status fetchHistory(const std::string& folder, const std::string& address) {
  auto kind = StatPath(JoinPaths(folder, ".git", "shallow"));
  if (!kind.ok() || *kind != FileKind::File) return {};
  d("fetching the history");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"remote", "set-branches", "origin", "*"},
           {"config", "remote.origin.promisor", "true"},
           {"config", "remote.origin.partialclonefilter", "blob:none"}}) {
    if (Status st = runGitStep(args, folder); !st.ok()) {
      return Errorf("while fetching the history: %w", st.error());
    }
  }
  if (Status st =
          runGitStep({"fetch", "--progress", "--unshallow", "--tags", "origin"}, folder, address);
      !st.ok()) {
    return Errorf("while fetching the history: %w", st.error());
  }
  return {};
}

// The remote's references as a clone got them: its remote-tracking branches
// (origin's HEAD as "HEAD") and its tags, in the form of the remote's own
// listing, so that a later listing of the remote tells whether they moved.
// Empty when git can't say.
std::string listingOfClone(const std::string& folder) {
  const std::vector<std::string> prefixes = {"refs/remotes/origin", "refs/tags"};
  // Read from git's files, or asked of git when they hold something unusual.
  std::vector<std::pair<std::string, std::string>> refs;
  if (auto read = RefsFromFiles(folder, prefixes)) {
    refs.assign(read->begin(), read->end());
  } else {
    std::vector<std::string> args = {"for-each-ref", "--format=%(refname)%09%(objectname)"};
    args.insert(args.end(), prefixes.begin(), prefixes.end());
    ProcessResult r = RunGit(args, folder);
    if (!r.ok()) return "";
    for (const std::string& line : Split(r.output, "\n")) {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) refs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
  }
  constexpr std::string_view kRemote = "refs/remotes/origin/";
  std::string listing;
  for (auto [ref, commit] : refs) {
    if (ref.starts_with(kRemote)) {
      std::string name = ref.substr(kRemote.size());
      ref = name == "HEAD" ? name : "refs/heads/" + name;
    }
    listing += commit + "\t" + ref + "\n";
  }
  return listing;
}

}  // namespace

bool GitAvailable() {
  if (GetEnvText("VELUM_GIT") == "none") return false;
  return FindProgram("git").has_value();
}

std::string WhyNoGit() {
  if (GetEnvText("VELUM_GIT") == "none") return "VELUM_GIT=none turns git off";
  return "git is not on PATH";
}

ProcessResult RunGit(const std::vector<std::string>& args, const std::string& workdir) {
  if (args.size() == 2 && args[0] == "ls-remote") {
    ProcessResult r = runGitTransfer(args, workdir, args[1]);
    if (r.ok()) KeepListing(args[1], r.output);
    return r;
  }
  if (!args.empty() && talksToRemote(args[0])) {
    return runGitTransfer(args, workdir, args.size() > 1 ? args.back() : "the remote");
  }
  return RunProcess(ProcessSpec{.program = "git",
                                .args = args,
                                .workdir = workdir,
                                .env = {{"GIT_TERMINAL_PROMPT", "0"}},
                                .captureStderr = true});
}

Status SwitchGitBranch(const std::string& branch, const std::string& folder) {
  if (Status st = notAnOption("branch", branch); !st.ok()) return st;
  // In a clone without history blobs the checkout fetches the files it lacks.
  return runGitStep({"switch", branch}, folder, originOf(folder));
}

Status SwitchGitCommit(const std::string& commit, const std::string& folder) {
  if (Status st = notAnOption("commit", commit); !st.ok()) return st;
  // In a clone without history blobs the checkout fetches the files it lacks.
  return runGitStep({"checkout", commit}, folder, originOf(folder));
}

Status SwitchGitTag(const std::string& tag, const std::string& folder) {
  if (Status st = runGitStep({"fetch", "--progress", "--all", "--tags"}, folder, originOf(folder));
      !st.ok()) {
    return st;
  }
  return runGitStep({"checkout", "tags/" + tag}, folder, originOf(folder));
}

Result<Manifest> DownloadRepository(const std::string& address, const std::string& tempDir,
                                    const std::string& cacheDir,
                                    const std::optional<Manifest>& manifest,
                                    const std::string& branch) {
  Manifest result = manifest.value_or(Manifest{});

  if (Status st = MakeDirs(cacheDir, 0777); !st.ok()) {
    return Errorf("could not create directory to download to: %w", st.error());
  }
  if (Status st = MakeDirs(tempDir, 0777); !st.ok()) {
    return Errorf("could not create directory to clone to: %w", st.error());
  }

  if (Status st = notAnOption("repository", address); !st.ok()) return st.error();
  // A cached clone of the same address made when the remote's references
  // were the same is the same clone: the remote is listed (or its listing
  // from the resolution of the address is taken) to tell. Without a cached
  // clone the clone alone asks the remote, and what it got is recorded.
  // (Only for an address typed by the user: a theme whose manifest is known
  // beforehand is reused from the cache before it gets here. A branch named
  // in the address shares the theme's cache folder, so it is always fetched.)
  std::optional<std::string> refs;
  std::string earlier;
  if (!manifest) {
    refs = KeptListing(address);
    if (branch.empty()) earlier = CachedCloneOf(cacheDir, address);
    if (!refs && !earlier.empty()) {
      ProcessResult listed = runGitTransfer({"ls-remote", address}, "", address);
      if (listed.ok()) {
        KeepListing(address, listed.output);
        refs = listed.output;
      }
    }
    if (refs && !earlier.empty()) {
      if (auto cached = UnchangedCachedTheme(cacheDir, address, *refs)) return *cached;
    }
  }

  // The latest commit only, in one exchange with the server (history comes
  // later if the manifest asks for it). Objects the earlier copy has are
  // taken from it.
  std::vector<std::string> args = {"clone", "--progress", "--depth", "1"};
  if (!earlier.empty()) {
    args.insert(args.end(), {"--reference-if-able", earlier, "--dissociate"});
  }
  args.insert(args.end(), {address, tempDir});
  std::string cloneBranch = manifest ? manifest->Branch : branch;
  if (!cloneBranch.empty()) {
    if (Status st = notAnOption("branch", cloneBranch); !st.ok()) return st.error();
    args.push_back("--branch");
    args.push_back(cloneBranch);
  }
  d("Cloning repo...");
  ProcessResult clone = runGitTransfer(args, "", address);
  if (!clone.ok()) {
    // A server that never answered is told apart from one that refused.
    Error cause = clone.stopped ? Error(clone.failure, ETIMEDOUT) : clone.error();
    return Errorf("%w: %s", cause, clone.output);
  }

  if (!manifest) {
    std::string path = JoinPaths(tempDir, "velum.yaml");
    ManifestLoad load = LoadManifest(path);
    result = load.manifest;
    if (fileMissing(path)) {
      // A theme as published, without velum.yaml: its layout says what to install.
      auto inferred = InferredManifest(tempDir, address);
      if (!inferred.ok()) return inferred.error();
      result = std::move(*inferred);
    } else if (load.error) {
      return Errorf("could not load manifest: %w", *load.error);
    }
    if (!result.Branch.empty()) {
      if (Status st = fetchHistory(tempDir, address); !st.ok()) return st.error();
      d("switching to branch %q", result.Branch);
      if (Status st = SwitchGitBranch(result.Branch, tempDir); !st.ok()) {
        return Errorf("while switching to branch %q: %w", result.Branch, st.error());
      }
    }
  }
  if (!result.Commit.empty() || !result.Tag.empty()) {
    if (Status st = fetchHistory(tempDir, address); !st.ok()) return st.error();
  }
  if (!result.Commit.empty()) {
    d("switching to commit %q", result.Commit);
    if (Status st = SwitchGitCommit(result.Commit, tempDir); !st.ok()) {
      return Errorf("while checking out commit %q: %w", result.Commit, st.error());
    }
  }
  if (!result.Tag.empty()) {
    d("switching to tag %q", result.Tag);
    if (Status st = SwitchGitTag(result.Tag, tempDir); !st.ok()) {
      return Errorf("while checking out tag %q: %w", result.Tag, st.error());
    }
  }
  if (auto kind = StatPath(JoinPaths(tempDir, ".gitmodules"));
      kind.ok() && *kind == FileKind::File) {
    d("fetching submodules");
    if (Status st = runGitStep(
            {"submodule", "update", "--init", "--recursive", "--progress", "--filter=blob:none"},
            tempDir, address);
        !st.ok()) {
      return Errorf("while fetching submodules: %w", st.error());
    }
  }
  if (result.Name().empty()) return Error("manifest has no name");
  if (!manifest) {
    (void)WriteCloneRecord(tempDir, address, refs ? *refs : listingOfClone(tempDir));
  }

  if (Status st = PlaceInCache(tempDir, result.DownloadedTo, cacheDir); !st.ok()) return st.error();
  return result;
}

}  // namespace velum
