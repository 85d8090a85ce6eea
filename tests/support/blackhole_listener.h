#pragma once

// A loopback listener that never accepts and whose queue is full, so the
// kernel drops every further SYN: to a client it looks like a powered-off
// host or a firewall that drops packets (connects hang in SYN retries).

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/support/loopback.h"

namespace korvo::testing {

class BlackholeListener {
 public:
  BlackholeListener() {
    const auto any = loopback(0);
    if (::bind(listener_.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        ::listen(listener_.fd, 0) != 0) {
      throw std::runtime_error("blackhole listener: cannot listen");
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_.fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    // Fill the accept queue: a connect that does not complete at once means
    // the kernel now drops SYNs. Bounded: a backlog of 0 holds one or two.
    for (int i = 0; i < 16; ++i) {
      auto filler = std::make_unique<Socket>();
      ::fcntl(filler->fd, F_SETFL, O_NONBLOCK);
      const auto target = loopback(port_);
      const int result = ::connect(filler->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
      fillers_.push_back(std::move(filler));
      if (result == 0) continue;
      pollfd ready{fillers_.back()->fd, POLLOUT, 0};
      if (errno == EINPROGRESS && ::poll(&ready, 1, 200) == 0) return;  // dropped: the queue is full
    }
    throw std::runtime_error("blackhole listener: the accept queue never filled");
  }

  std::uint16_t port() const { return port_; }

 private:
  Socket listener_;
  std::vector<std::unique_ptr<Socket>> fillers_;
  std::uint16_t port_ = 0;
};

}  // namespace korvo::testing
