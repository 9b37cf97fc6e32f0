#include "support/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "support/loopback.h"
#include "support/testing.h"

namespace velum::testing {

namespace {

std::string standardReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

void writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The request head (up to the empty line, with whatever of the body came
// along), waiting at most five seconds for each piece.
std::string readHead(int fd) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  return head;
}

}  // namespace

HttpServer::HttpServer() {
  listenFd_ = ListenOnLoopback(port_);
  bool ok = listenFd_ >= 0 && pipe2(stopPipe_, O_CLOEXEC) == 0;
  EXPECT_TRUE(ok) << "couldn't start the HTTP server: " << std::strerror(errno);
  if (!ok) return;
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  if (thread_.joinable()) {
    char c = 'x';
    (void)!write(stopPipe_[1], &c, 1);
    thread_.join();
  }
  for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

std::string HttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::Serve(const std::string& path, HttpResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

void HttpServer::ServeBody(const std::string& path, const std::optional<std::string>& contentType,
                           const std::string& body, int status) {
  HttpResponse r;
  r.status = status;
  if (contentType) r.headers.emplace_back("Content-Type", *contentType);
  r.body = body;
  Serve(path, std::move(r));
}

void HttpServer::Redirect(const std::string& path, const std::string& location, int status) {
  HttpResponse r;
  r.status = status;
  r.headers.emplace_back("Location", location);
  Serve(path, std::move(r));
}

namespace {

// A pkt-line: four hexadecimal digits of length, then the payload.
std::string pktLine(const std::string& payload) {
  char length[5];
  std::snprintf(length, sizeof length, "%04x", static_cast<unsigned>(payload.size() + 4));
  return length + payload;
}

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The zip archive of `ref` of the repository as a forge makes it, its files
// in the folder NAME-REF; nothing when git can't make it.
std::optional<std::string> archiveOf(const std::string& repository, const std::string& name,
                                     const std::string& ref) {
  TempDir work;
  std::string file = work / "a.zip";
  RunResult made = RunShell("git -C " + shellQuoted(repository) + " archive --format=zip --prefix=" +
                            shellQuoted(name + "-" + ref + "/") + " -o " + shellQuoted(file) + " " +
                            shellQuoted(ref));
  if (made.status != 0) return std::nullopt;
  return ReadTextFile(file);
}

std::string archivePath(const std::string& path, HttpServer::ArchiveStyle style,
                        const std::string& ref) {
  std::string name = path.substr(path.rfind('/') + 1);
  return style == HttpServer::ArchiveStyle::GitHub
             ? path + "/archive/" + ref + ".zip"
             : path + "/-/archive/" + ref + "/" + name + "-" + ref + ".zip";
}

// Whether the text is a full commit id.
bool isCommitId(const std::string& text) {
  return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

void HttpServer::ServeGitRepository(const std::string& path, const std::string& repository,
                                    ArchiveStyle style) {
  RunResult advertised = RunShell(
      "git -c uploadpack.allowFilter=" + std::string(offerFilters_ ? "true" : "false") +
      " upload-pack --advertise-refs " + shellQuoted(repository));
  EXPECT_EQ(advertised.status, 0) << advertised.err;
  ServeBody(path + "/info/refs?service=git-upload-pack",
            "application/x-git-upload-pack-advertisement",
            pktLine("# service=git-upload-pack\n") + "0000" + advertised.out);
  {
    std::lock_guard lock(mutex_);
    uploadPacks_[path + "/git-upload-pack"] = {repository, offerFilters_};
  }

  std::string name = path.substr(path.rfind('/') + 1);
  // Every branch and tag by name and by commit, and HEAD's commit.
  RunResult refs = RunShell(
      "git -C " + shellQuoted(repository) +
      " for-each-ref --format='%(objectname) %(*objectname) %(refname:short)' refs/heads refs/tags"
      " && git -C " + shellQuoted(repository) + " rev-parse HEAD");
  EXPECT_EQ(refs.status, 0) << refs.err;
  std::vector<std::string> names;
  size_t start = 0;
  while (start < refs.out.size()) {
    size_t end = refs.out.find('\n', start);
    std::string line = refs.out.substr(start, end - start);
    start = end == std::string::npos ? refs.out.size() : end + 1;
    std::string word;
    for (char c : line + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        names.push_back(word);
        word.clear();
      }
    }
  }
  for (const std::string& ref : names) {
    std::optional<std::string> zip = archiveOf(repository, name, ref);
    if (!zip) continue;  // an annotated tag's object id names no tree-ish here
    ServeBody(archivePath(path, style, ref), "application/zip", *zip);
  }
  std::lock_guard lock(mutex_);
  repositories_[path] = {repository, style};
}

std::optional<std::string> HttpServer::archiveOfCommit(const std::string& path) const {
  for (const auto& [served, repo] : repositories_) {
    if (!path.starts_with(served + "/")) continue;
    std::string name = served.substr(served.rfind('/') + 1);
    size_t start = served.size() + (repo.style == ArchiveStyle::GitHub ? 9 : 11);
    if (path.size() < start + 40) continue;
    std::string ref = path.substr(start, 40);
    if (isCommitId(ref) && archivePath(served, repo.style, ref) == path) {
      return archiveOf(repo.repository, name, ref);
    }
  }
  return std::nullopt;
}

std::vector<std::string> HttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpServer::serve() {
  while (true) {
    std::array<pollfd, 2> fds{pollfd{listenFd_, POLLIN, 0}, pollfd{stopPipe_[0], POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      handle(fd);
      shutdown(fd, SHUT_WR);
      close(fd);
    }
  }
}

void HttpServer::handle(int fd) {
  std::string head = readHead(fd);
  // The body of a POST: what came after the head, up to its Content-Length.
  std::string body;
  if (size_t end = head.find("\r\n\r\n"); end != std::string::npos) {
    body = head.substr(end + 4);
    head.resize(end + 4);
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\r\ncontent-length:");
    size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
    char buf[4096];
    while (body.size() < length && length < (64 << 20)) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      body.append(buf, static_cast<size_t>(n));
    }
  }
  std::string line = head.substr(0, head.find("\r\n"));
  size_t sp1 = line.find(' ');
  size_t sp2 = line.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  std::string method = line.substr(0, sp1);
  std::string path = line.substr(sp1 + 1, sp2 - sp1 - 1);

  HttpResponse response;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(method + " " + path);
    auto it = routes_.find(path);
    auto pack = uploadPacks_.find(path);
    std::string lowerHead = head;
    for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (method == "POST" && pack != uploadPacks_.end() &&
        lowerHead.find("\r\ncontent-type: application/x-git-upload-pack-request\r\n") ==
            std::string::npos) {
      // As git's own HTTP backend answers.
      response.status = 415;
      response.body = "Unsupported Media Type\n";
    } else if (method == "POST" && pack != uploadPacks_.end()) {
      TempDir work;
      WriteTextFile(work / "request", body);
      RunResult r = RunShell("git -c uploadpack.allowFilter=" +
                             std::string(pack->second.second ? "true" : "false") +
                             " -c uploadpack.allowAnySHA1InWant=true"
                             " upload-pack --stateless-rpc " + shellQuoted(pack->second.first) + " < " +
                             shellQuoted(work / "request"));
      // What git's HTTP backend streams: the answer, an "ERR" line
      // included, once git has said anything at all.
      response.status = r.out.empty() ? 500 : 200;
      response.headers.emplace_back("Content-Type", "application/x-git-upload-pack-result");
      response.body = r.out.empty() ? r.err : r.out;
    } else if (it != routes_.end()) {
      response = it->second;
    } else if (std::optional<std::string> zip = archiveOfCommit(path)) {
      response.headers.emplace_back("Content-Type", "application/zip");
      response.body = *zip;
    } else {
      response.status = 404;
      response.headers.emplace_back("Content-Type", "text/plain");
      response.body = "not found\n";
    }
  }
  std::string reason = response.reason.value_or(standardReason(response.status));
  std::string out = "HTTP/1.1 " + std::to_string(response.status);
  if (!reason.empty()) out += " " + reason;
  out += "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (method != "HEAD") out += response.body;
  writeAll(fd, out);
}

}  // namespace velum::testing
