// A server that never answers: it listens on 127.0.0.1, accepts every
// connection and then sends nothing, for tests of time limits.
#pragma once

#include <string>
#include <thread>
#include <vector>

namespace velum::testing {

class StalledServer {
 public:
  StalledServer();
  ~StalledServer();
  StalledServer(const StalledServer&) = delete;
  StalledServer& operator=(const StalledServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:PORT".
  std::string HostPort() const;
  // How many connections were accepted so far.
  int Accepted() const;

 private:
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::vector<int> open_;  // accepted connections, held open until the end
  std::thread thread_;
};

}  // namespace velum::testing
