#include "support/git_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace velum::testing {

namespace {

// A port the system reports free right now.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

bool accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

GitServer::GitServer() {
  for (int attempt = 0; attempt < 5 && !running(); ++attempt) start();
  EXPECT_TRUE(running()) << "couldn't start git daemon";
}

GitServer::~GitServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool GitServer::start() {
  port_ = freePort();
  if (port_ == 0) return false;
  // Clients may clone without history blobs and fetch single objects later.
  std::vector<std::string> args = {"git",
                                   "-c",
                                   "uploadpack.allowFilter=true",
                                   "-c",
                                   "uploadpack.allowAnySHA1InWant=true",
                                   "daemon",
                                   "--export-all",
                                   "--reuseaddr",
                                   "--informative-errors",
                                   "--verbose",
                                   "--listen=127.0.0.1",
                                   "--port=" + std::to_string(port_),
                                   "--base-path=" + root(),
                                   root()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The daemon logs each request on its standard error.
  const std::string log = log_.path() + "/daemon.log";
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Wait (at most ten seconds) until it listens, or until it gives up.
  for (int i = 0; i < 200; ++i) {
    if (accepts(port_)) {
      pid_ = pid;
      return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return false;
}

int GitServer::Exchanges(const std::string& repo) const {
  std::ifstream in(log_.path() + "/daemon.log");
  const std::string wanted = "Request upload-pack for '/" + repo + "'";
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(wanted) != std::string::npos) ++count;
  }
  return count;
}

std::string GitServer::Base() const {
  return "git://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string GitServer::git(const std::string& repo, const std::string& args) {
  std::string dir = root() + "/" + repo;
  auto r = RunShell(
      "git -c user.name=Tester -c user.email=tester@example.com "
      "-c commit.gpgsign=false -c tag.gpgsign=false " +
          args,
      dir);
  EXPECT_EQ(r.status, 0) << "git " << args << " in " << dir << ": " << r.out << r.err;
  return r.out;
}

std::string GitServer::Commit(const std::string& repo,
                              const std::map<std::string, std::string>& files,
                              const std::string& branch) {
  std::string dir = root() + "/" + repo;
  struct stat st {};
  if (stat((dir + "/.git").c_str(), &st) != 0) {
    std::filesystem::create_directories(dir);
    git(repo, "init -q -b main");
  }
  if (branch != "main") {
    git(repo, "switch -q " + shellQuote(branch) + " 2>/dev/null || git switch -q -c " +
                  shellQuote(branch));
  }
  for (const auto& [name, content] : files) WriteTextFile(dir + "/" + name, content);
  git(repo, "add -A");
  git(repo, "commit -q --allow-empty -m " + shellQuote("commit on " + branch));
  std::string id = git(repo, "rev-parse HEAD");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  if (branch != "main") git(repo, "switch -q main");
  return id;
}

std::string GitServer::AddSubmodule(const std::string& repo, const std::string& path,
                                    const std::string& subrepo, const std::string& url) {
  git(repo, "-c protocol.file.allow=always submodule add -q " + shellQuote(root() + "/" + subrepo) +
                " " + shellQuote(path));
  git(repo, "config -f .gitmodules submodule." + shellQuote(path) + ".url " +
                shellQuote(url.empty() ? Url(subrepo) : url));
  git(repo, "add -A");
  git(repo, "commit -q -m " + shellQuote("submodule " + path));
  std::string id = git(repo, "rev-parse HEAD");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

void GitServer::Tag(const std::string& repo, const std::string& tag, const std::string& branch) {
  git(repo, "tag " + shellQuote(tag) + " " + shellQuote(branch));
}

}  // namespace velum::testing
