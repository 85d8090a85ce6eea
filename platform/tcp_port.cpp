/*
 * Tells whether a TCP port can be listened on and whether a given process holds it. One function
 * tries a real listen on an address; the others work from /proc, where a socket's inode links the
 * two steps: the inodes listening on a port are collected first, then looked for among a process's
 * open descriptors.
 */
#include "platform/tcp_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/error.h"
#include "platform/file_descriptor.h"

namespace korvo::platform {
namespace {

// A whole field of /proc/net/tcp in `base`; nullopt for anything else.
std::optional<std::uint64_t> number(std::string_view text, int base) {
  std::uint64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // The whole field must parse: in base 10, 12 is accepted, while 12x, an empty field or an
  // overflow is not.
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// The state as the kernel prints it, in hexadecimal: 10 is TCP_LISTEN.
constexpr std::string_view kListenState = "0A";

void addListeners(const char* table, std::uint16_t port, std::vector<std::uint64_t>& inodes) {
  // A table that cannot be opened adds nothing, as the reads fail and the loop does not run.
  std::ifstream file(table);
  std::string line;
  std::getline(file, line);  // the column titles
  while (std::getline(file, line)) {
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
      continue;
    }
    const auto colon = local.rfind(':');
    if (state != kListenState || colon == std::string::npos) continue;
    // The port is in hexadecimal: 0100007F:1F90 gives 1F90, which is 8080. A field that does not
    // parse equals no port and is skipped.
    if (number(std::string_view(local).substr(colon + 1), 16) != port) continue;
    if (const auto value = number(inode, 10)) inodes.push_back(*value);
  }
}

}  // namespace

std::error_code tryListen(const std::string& address, std::uint16_t port) {
  sockaddr_storage storage{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    size = sizeof *v4;
  } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    size = sizeof *v6;
  } else {
    throw Error("Invalid listen address " + address + ": not a numeric IPv4 or IPv6 address");
  }
  // Reads errno when called, so it must directly follow the failing call; the code is built before
  // the socket goes out of scope.
  const auto failure = [] { return std::error_code(errno, std::system_category()); };
  FileDescriptor socket(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return failure();
  const int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return failure();
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&storage), size) != 0) return failure();
  if (::listen(socket.get(), 1) != 0) return failure();
  return {};
}

std::vector<std::uint64_t> listeningSockets(std::uint16_t port) {
  std::vector<std::uint64_t> inodes;
  addListeners("/proc/net/tcp", port, inodes);
  addListeners("/proc/net/tcp6", port, inodes);
  return inodes;
}

std::optional<bool> holdsSocket(std::uint32_t id, std::span<const std::uint64_t> sockets) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator files("/proc/" + std::to_string(id) + "/fd", error);
  if (error) return std::nullopt;
  for (const auto& file : files) {
    const auto target = fs::read_symlink(file.path(), error).string();
    constexpr std::string_view kPrefix = "socket:[";
    // A descriptor closed since the listing fails to resolve and is passed over, as files and
    // pipes are.
    if (error || !target.starts_with(kPrefix) || !target.ends_with(']')) continue;
    // For socket:[12345], 14 characters less the prefix's 8 and the closing bracket leave 5: inode
    // 12345.
    const auto inode = number(std::string_view(target).substr(kPrefix.size(), target.size() - kPrefix.size() - 1), 10);
    if (inode && std::find(sockets.begin(), sockets.end(), *inode) != sockets.end()) return true;
  }
  return false;
}

}  // namespace korvo::platform
