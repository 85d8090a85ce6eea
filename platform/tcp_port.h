#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace korvo::platform {

// Opens a TCP listener on address:port the way the remote-method server does
// (SO_REUSEADDR, bind, listen) and closes it at once. Answers the system's
// error when that fails and an empty code when the port was free. Throws
// korvo::Error for an address that is not a numeric IPv4 or IPv6 address.
std::error_code tryListen(const std::string& address, std::uint16_t port);

// The inodes of the sockets listening on TCP port `port`, on any local
// address, IPv4 or IPv6 (/proc/net/tcp and /proc/net/tcp6).
std::vector<std::uint64_t> listeningSockets(std::uint16_t port);

// Whether process `id` holds one of `sockets` open; nullopt when its open
// files cannot be read (another user's process, or one that has ended).
std::optional<bool> holdsSocket(std::uint32_t id, std::span<const std::uint64_t> sockets);

}  // namespace korvo::platform
