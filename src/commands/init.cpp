#include "commands/init.h"

#include "base/paths.h"
#include "base/program_version.h"
#include "console/printers.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "state/settings.h"
#include "theme/infer.h"

namespace velum {

std::string getCurrentRepoRemote() {
  ProcessResult run = RunProcess(
      {.program = "git", .args = {"config", "--get", "remote.origin.url"}, .captureStderr = false});
  if (!run.ok()) {
    warn("Could not get the current git remote origin's URL. Leaving repository entry blank.\n");
    return "";
  }
  std::string url = run.output;
  if (url.ends_with("\n")) url.pop_back();
  return url;
}

std::string ManifestSkeleton(const std::string& name, const std::string& download) {
  return Sprintf("velum: %d\n", VersionMajor) + "\n" +  //
         "name: " + name + "\n" +                       //
         "download: " + download + "\n" +               //
         "\n" +                                         //
         "userChrome: userChrome.css\n" +               //
         "userContent: userContent.css\n" +             //
         "user.js: user.js\n" +                         //
         "assets:\n" +                                  //
         "  - chrome/**\n";
}

Status RunCommandInit(const Options& options) {
  auto cwd = WorkingDir();
  if (!cwd.ok()) return Errorf("could not get working directory: %w", cwd.error());
  // An existing manifest (or anything else by that name, a link included)
  // is the author's work: it is never replaced.
  std::string path = JoinPaths(*cwd, "velum.yaml");
  auto kind = LstatPath(path);
  if (!kind.ok()) return Errorf("while writing the manifest: %w", kind.error());
  if (*kind != FileKind::Missing) {
    return Errorf(
        "velum.yaml exists already in %s and is left as it is (move it away to write a new "
        "skeleton)",
        *cwd);
  }

  std::string remote = getCurrentRepoRemote();
  if (remote.ends_with(".git")) remote.resize(remote.size() - 4);

  std::string host = DefaultGitHostBase();
  host.pop_back();  // without its final "/"
  std::string name;
  if (remote.find(host) != std::string::npos) {
    name = remote.substr(remote.rfind('/') + 1);
  } else {
    name = BaseName(*cwd);
  }

  std::string text = ManifestSkeleton(name, remote.empty() ? "# TODO" : remote);
  // A theme without a manifest yet: the skeleton says what velum would infer.
  if (auto layout = InferLayout(*cwd, *cwd); layout.ok()) {
    text = InferredManifestText(*cwd, *layout, name, remote);
  }
  // Written whole beside it first, then given its name (never over a file
  // that appeared meanwhile): a full disk or a kill leaves no partial
  // manifest that a later run would take for the author's.
  const std::string whole = path + ".velum-new";
  Status s = AtomicWriteFile(whole, text, 0644);
  if (s.ok()) s = RenameNoReplace(whole, path);
  if (!s.ok()) {
    (void)RemoveAll(whole);
    return Errorf("while writing the manifest: %w", s.error());
  }
  return {};
}

}  // namespace velum
