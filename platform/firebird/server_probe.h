#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform::firebird {

// The TCP server a Firebird connection text names: host/port:path,
// host:path, [v6 address]/port:path or inet://host:port/path. The port may
// be a number or a service name; without one it is Firebird's 3050.
struct ServerAddress {
  std::string host;
  std::string port;
};

// Nothing for a text without a host (a local path, which the client takes to
// the loopback server on its configured port) or for a transport other than
// TCP; the host as written, brackets of an IPv6 address removed.
std::optional<ServerAddress> serverAddressOf(std::string_view database);

// Connects to the server that `database` names and closes again, within
// `timeout`, name resolution included. The client library bounds its own
// connect only by the system's SYN retries (over two minutes against a host
// that drops packets), whatever time-out it is given, so an attachment is
// preceded by this. Throws FirebirdError (isc_network_error) with the host,
// the port and the reason; does nothing for a text serverAddressOf() cannot
// place.
void probeServer(std::string_view database, std::chrono::milliseconds timeout);

}  // namespace korvo::platform::firebird
