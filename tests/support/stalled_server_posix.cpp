#include "support/stalled_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "support/loopback.h"

namespace velum::testing {

namespace {

std::atomic<int> acceptedCount{0};

}  // namespace

StalledServer::StalledServer() {
  listenFd_ = ListenOnLoopback(port_);
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  acceptedCount = 0;
  thread_ = std::thread([this] {
    while (true) {
      pollfd fds[2] = {{.fd = listenFd_, .events = POLLIN, .revents = 0},
                       {.fd = stopPipe_[0], .events = POLLIN, .revents = 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        open_.push_back(fd);
        ++acceptedCount;
      }
    }
  });
}

StalledServer::~StalledServer() {
  if (stopPipe_[1] >= 0) (void)write(stopPipe_[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  for (int fd : open_) close(fd);
  close(listenFd_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

std::string StalledServer::HostPort() const {
  return "127.0.0.1:" + std::to_string(port_);
}

int StalledServer::Accepted() const {
  return acceptedCount;
}

}  // namespace velum::testing
