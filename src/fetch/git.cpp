#include "fetch/git.h"

#include <cerrno>

#include "base/paths.h"
#include "console/printers.h"
#include "fetch/cache_move.h"
#include "platform/fs.h"
#include "theme/infer.h"

namespace velum {

namespace {

Status runGitStep(const std::vector<std::string>& args, const std::string& folder) {
  ProcessResult r = RunGit(args, folder);
  if (!r.ok()) return Errorf("%w: %s", r.error(), r.output);
  return {};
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

}  // namespace

ProcessResult RunGit(const std::vector<std::string>& args, const std::string& workdir) {
  return RunProcess(ProcessSpec{.program = "git",
                                .args = args,
                                .workdir = workdir,
                                .env = {{"GIT_TERMINAL_PROMPT", "0"}},
                                .captureStderr = true});
}

Status SwitchGitBranch(const std::string& branch, const std::string& folder) {
  if (Status st = notAnOption("branch", branch); !st.ok()) return st;
  return runGitStep({"switch", branch}, folder);
}

Status SwitchGitCommit(const std::string& commit, const std::string& folder) {
  if (Status st = notAnOption("commit", commit); !st.ok()) return st;
  return runGitStep({"checkout", commit}, folder);
}

Status SwitchGitTag(const std::string& tag, const std::string& folder) {
  if (Status st = runGitStep({"fetch", "--all", "--tags"}, folder); !st.ok()) return st;
  return runGitStep({"checkout", "tags/" + tag}, folder);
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
  std::vector<std::string> args = {"clone", address, tempDir};
  std::string cloneBranch = manifest ? manifest->Branch : branch;
  if (!cloneBranch.empty()) {
    if (Status st = notAnOption("branch", cloneBranch); !st.ok()) return st.error();
    args.push_back("--branch");
    args.push_back(cloneBranch);
  }
  d("Cloning repo...");
  ProcessResult clone = RunGit(args);
  if (!clone.ok()) return Errorf("%w: %s", clone.error(), clone.output);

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
      d("switching to branch %q", result.Branch);
      if (Status st = SwitchGitBranch(result.Branch, tempDir); !st.ok()) {
        return Errorf("while switching to branch %q: %w", result.Branch, st.error());
      }
    }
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
  if (result.Name().empty()) return Error("manifest has no name");

  if (Status st = MakeDirs(DirName(result.DownloadedTo), 0700); !st.ok()) {
    return Errorf("while creating final cache location: %w", st.error());
  }
  if (Status st = MoveIntoCache(tempDir, result.DownloadedTo, cacheDir); !st.ok()) {
    return Errorf("while moving from temporary downloads %q to final cache location %q: %w",
                  tempDir, result.DownloadedTo, st.error());
  }
  return result;
}

}  // namespace velum
