/*
 * Relays TCP bytes with blocking sockets and threads. The acceptor thread opens an upstream socket
 * for an accepted client and, once that connects, starts two pump threads, one per direction.
 * stopping_, stalled_ and sockets_ are shared under lock_, and resumed_ wakes pumps held by a
 * stall. Teardown has a fixed order: set the flag, shut the sockets down to wake blocked threads,
 * join them, then close the descriptors.
 */
#include "tests/reliability/tcp_proxy.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace korvo::testing {

TcpProxy::TcpProxy(std::string targetHost, std::uint16_t targetPort, std::uint16_t port)
    : targetHost_(std::move(targetHost)), targetPort_(targetPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  auto address = loopback(port);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 128) != 0) {
    // The text is taken before close(), which may overwrite errno.
    const std::string error = std::strerror(errno);
    ::close(listener_);
    throw std::runtime_error("proxy bind/listen on " + std::to_string(port) + ": " + error);
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  // With port 0 the system picks the number at bind, so the real port has to be read back from the
  // socket.
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

TcpProxy::~TcpProxy() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    // shutdown() makes a blocked recv() return but keeps the descriptor number taken, so a pump
    // still running cannot hit a reused one; close() waits for the joins.
    for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
  }
  resumed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor goes first because it alone appends to pumps_; after this join the vector no
  // longer changes and can be walked without the lock.
  acceptor_.join();
  for (auto& pump : pumps_) pump.join();
  for (int socket : sockets_) ::close(socket);
  ::close(listener_);
}

void TcpProxy::stall(bool stalled) {
  {
    std::lock_guard guard(lock_);
    stalled_ = stalled;
  }
  resumed_.notify_all();
}

void TcpProxy::pump(int from, int to) {
  char buffer[16384];
  for (;;) {
    const auto got = ::recv(from, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    {
      std::unique_lock guard(lock_);
      // A chunk already read stays in buffer during a stall. stopping_ also ends the wait,
      // otherwise the destructor's join would hang on a stalled proxy.
      resumed_.wait(guard, [this] { return !stalled_ || stopping_; });
      if (stopping_) break;
    }
    ssize_t sent = 0;
    // send() may take less than asked: of 16384 bytes it may accept 10000, and the next pass sends
    // the other 6384.
    while (sent < got) {
      const auto n = ::send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += n;
    }
    if (sent < got) break;
  }
  ::shutdown(from, SHUT_RDWR);
  ::shutdown(to, SHUT_RDWR);
}

void TcpProxy::acceptLoop() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) continue;
      return;  // shut down
    }
    forward(client);
  }
}

void TcpProxy::forward(int client) {
  const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(targetPort_);
  ::inet_pton(AF_INET, targetHost_ == "localhost" ? "127.0.0.1" : targetHost_.c_str(), &address.sin_addr);
  const bool connected =
      upstream >= 0 && ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Taken after the connect, so a slow target does not block stall(). Registering the sockets and
  // testing stopping_ under one lock means that either the destructor finds them in sockets_ or
  // this call sees the flag.
  std::lock_guard guard(lock_);
  sockets_.push_back(client);
  if (upstream >= 0) sockets_.push_back(upstream);
  if (stopping_ || !connected) {
    ::shutdown(client, SHUT_RDWR);
    return;
  }
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(upstream, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  pumps_.emplace_back([this, client, upstream] { pump(client, upstream); });
  pumps_.emplace_back([this, client, upstream] { pump(upstream, client); });
}

}  // namespace korvo::testing
