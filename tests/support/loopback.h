#pragma once

// Plain-socket helpers for tests that talk to a server below any client
// library: the loopback address of a port, and a socket closed on scope exit.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>

namespace korvo::testing {

inline sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

struct Socket {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// A loopback port that was free a moment ago, for a server that another
// process binds later. It is chosen below the kernel's ephemeral range (32768
// and up), where the servers of tests running beside this one bind port 0 and
// every outgoing connection takes its source port; the kernel's own choice is
// the last resort.
inline std::uint16_t freeLoopbackPort() {
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> range(20000, 32000);
  for (int attempt = 0; attempt < 200; ++attempt) {
    Socket s;
    auto address = loopback(static_cast<std::uint16_t>(range(random)));
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return ntohs(address.sin_port);
  }
  Socket s;
  auto address = loopback(0);
  ::bind(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

}  // namespace korvo::testing
