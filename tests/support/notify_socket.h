#pragma once

// The service manager's end of the notification socket (NOTIFY_SOCKET): what
// sd_notify sends there, as systemd would read it.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace korvo::testing {

class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
    timeval timeout{0, 20'000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~NotifySocket() { ::close(fd_); }
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  // The watchdog pings received during `span`; other messages are counted
  // in `others`.
  int pingsDuring(std::chrono::milliseconds span) {
    int pings = 0;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      char buffer[512];
      const auto received = ::recv(fd_, buffer, sizeof buffer, 0);
      if (received <= 0) continue;
      const std::string message(buffer, static_cast<std::size_t>(received));
      if (message.find("WATCHDOG=1") != std::string::npos) {
        ++pings;
      } else {
        ++others;
      }
    }
    return pings;
  }

  int others = 0;

 private:
  int fd_;
};

}  // namespace korvo::testing
