// A local Git server for tests: `git daemon` on 127.0.0.1, serving the
// repositories a test creates below its folder.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "support/testing.h"

namespace velum::testing {

class GitServer {
 public:
  // Starts git daemon on a free port; the test fails when it can't.
  GitServer();
  ~GitServer();
  GitServer(const GitServer&) = delete;
  GitServer& operator=(const GitServer&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // The folder served: repository "owner/repo" lives at root()/owner/repo.
  const std::string& root() const { return dir_.path(); }
  // "git://127.0.0.1:PORT/": the base for shorthands (VELUM_GIT_HOST).
  std::string Base() const;
  // The address of a served repository.
  std::string Url(const std::string& repo) const { return Base() + repo; }

  // Writes the files into the repository (created on first use, default
  // branch "main") on `branch` (made from the current commit of main when
  // new), commits them and returns the commit id. The working tree is left on
  // main.
  std::string Commit(const std::string& repo, const std::map<std::string, std::string>& files,
                     const std::string& branch = "main");
  // Adds the served repository `subrepo` to `repo` (on main) as a submodule
  // at `path`, by its git:// address (or by `url` when given); commits and
  // returns the commit id.
  std::string AddSubmodule(const std::string& repo, const std::string& path,
                           const std::string& subrepo, const std::string& url = "");
  // Tags the current commit of `branch`.
  void Tag(const std::string& repo, const std::string& tag, const std::string& branch = "main");

  // How many times a client has asked for `repo` since the server started
  // (each listing, clone or fetch is one exchange: one connection to
  // upload-pack), as the daemon logs them.
  int Exchanges(const std::string& repo) const;

 private:
  bool start();
  std::string git(const std::string& repo, const std::string& args);

  TempDir dir_;
  TempDir log_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace velum::testing
