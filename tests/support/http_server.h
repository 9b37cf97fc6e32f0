// A small HTTP/1.1 server for tests, on 127.0.0.1, answering GET and HEAD from
// a table of canned responses; it can also stand in for a forge serving a Git
// repository (its reference advertisement, git-upload-pack and zip archives).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velum::testing {

struct HttpResponse {
  int status = 200;
  // Sent after the code on the status line; nothing means the standard
  // phrase, an empty text means none at all ("HTTP/1.1 404").
  std::optional<std::string> reason;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class HttpServer {
 public:
  // Listens on a free port of 127.0.0.1 and serves from a thread of its own.
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by the path.
  std::string Url(const std::string& path) const;

  // Answers requests for the path (query included, as sent) with the
  // response; HEAD gets the same headers without the body. Unknown paths
  // get 404.
  void Serve(const std::string& path, HttpResponse response);
  // A body with a Content-Type header (none when contentType is nothing).
  void ServeBody(const std::string& path, const std::optional<std::string>& contentType,
                 const std::string& body, int status = 200);
  // A redirect to `location` (a path or a full address).
  void Redirect(const std::string& path, const std::string& location, int status = 302);

  // How a forge names the archive of REF of the repository at PATH.
  enum class ArchiveStyle {
    GitHub,  // PATH/archive/REF.zip (Gitea, Forgejo and Codeberg alike)
    GitLab,  // PATH/-/archive/REF/REPO-REF.zip
  };
  // Serves the Git repository in the folder `repository` at `path`
  // ("/owner/repo") as a forge serves it to clients without git, as it is
  // now: the reference advertisement (made by `git upload-pack
  // --advertise-refs`, wrapped for smart HTTP) at
  // PATH/info/refs?service=git-upload-pack, the answers of `git upload-pack
  // --stateless-rpc` (filters and any commit allowed) to POST
  // PATH/git-upload-pack, and for every branch, tag and
  // commit it advertises, the archive made by `git archive --format=zip
  // --prefix=REPO-REF/` (the archive of any other commit is made when it is
  // asked for). Call it again after the repository changes.
  void ServeGitRepository(const std::string& path, const std::string& repository,
                          ArchiveStyle style = ArchiveStyle::GitHub);

  // Whether the repositories served from now on offer filters to
  // git-upload-pack (as most forges do; by default they do).
  void OfferFilters(bool offer) { offerFilters_ = offer; }

  // The requests received so far, as "METHOD PATH".
  std::vector<std::string> Requests() const;

 private:
  void serve();
  void handle(int fd);
  // The archive of a commit of a served repository asked for by its path.
  std::optional<std::string> archiveOfCommit(const std::string& path) const;

  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, HttpResponse> routes_;
  // POST path -> repository folder, and whether it filters
  std::map<std::string, std::pair<std::string, bool>> uploadPacks_;
  bool offerFilters_ = true;
  struct Served {
    std::string repository;
    ArchiveStyle style;
  };
  std::map<std::string, Served> repositories_;  // by path
  std::vector<std::string> requests_;
};

}  // namespace velum::testing
