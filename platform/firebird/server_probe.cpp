/*
 * Works out the TCP host and port that a connection text names, then connects to them and closes
 * again, so that an unreachable server fails within the caller's timeout. Text with a TCP scheme
 * is cut at a slash, other text at a colon, and both server parts go through the same splitter.
 * The port stays text until the probe resolves it to a number.
 */
#include "platform/firebird/server_probe.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <array>
#include <charconv>

#include "platform/ascii.h"
#include "platform/firebird/client.h"
#include "platform/firebird/firebird_error.h"
#include "platform/net/deadline_stream.h"

namespace korvo::platform::firebird {
namespace {

constexpr std::string_view kDefaultPort = "3050";

// A URL's scheme names the transport; only these are TCP.
constexpr std::array<std::string_view, 3> kTcpSchemes = {"inet://", "inet4://", "inet6://"};

// "host", "host/port", "[v6]" or "[v6]/port" (the legacy form) or
// "host:port", "[v6]:port" (a URL's); `portMark` is the character that
// introduces the port.
std::optional<ServerAddress> splitServer(std::string_view server, char portMark) {
  ServerAddress address;
  std::string_view rest;
  if (server.starts_with('[')) {
    const auto close = server.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    address.host = server.substr(1, close - 1);
    rest = server.substr(close + 1);
  } else {
    const auto mark = server.find(portMark);
    address.host = server.substr(0, mark);
    rest = mark == std::string_view::npos ? std::string_view{} : server.substr(mark);
  }
  if (address.host.empty()) return std::nullopt;
  // The rest still carries its mark, which tells an absent port from an empty one: "erp" gets the
  // default, "erp/" is refused, and so is stray text after a closing bracket.
  if (rest.empty()) {
    address.port = kDefaultPort;
  } else if (rest.front() == portMark && rest.size() > 1) {
    address.port = rest.substr(1);
  } else {
    return std::nullopt;
  }
  return address;
}

std::optional<ServerAddress> fromUrl(std::string_view afterScheme) {
  // An unclosed bracket makes the inner search return npos, the outer one then finds nothing
  // either, and the text names no server.
  const auto slash =
      afterScheme.starts_with('[') ? afterScheme.find('/', afterScheme.find(']')) : afterScheme.find('/');
  if (slash == std::string_view::npos) return std::nullopt;  // the local server
  return splitServer(afterScheme.substr(0, slash), ':');
}

std::optional<ServerAddress> fromLegacyText(std::string_view database) {
  // A path that begins at the root names a file on this machine, colons or not.
  if (database.empty() || database.front() == '/' || database.starts_with("\\\\")) return std::nullopt;
  // Searching from the closing bracket skips the colons of an IPv6 address:
  // "[fe80::1]/3051:/db/erp.fdb" is cut before ":/db", leaving host "fe80::1" and port "3051".
  const auto colon = database.starts_with('[') ? database.find(':', database.find(']')) : database.find(':');
  if (colon == std::string_view::npos || colon + 1 == database.size()) return std::nullopt;
  return splitServer(database.substr(0, colon), '/');
}

std::uint16_t portNumber(const ServerAddress& address) {
  unsigned value = 0;
  const auto* first = address.port.data();
  const auto* last = first + address.port.size();
  if (const auto [end, error] = std::from_chars(first, last, value); error == std::errc{} && end == last) {
    // A number outside the range, such as 0 or 70000, goes straight to the error below; the
    // service lookup is for text that does not parse whole as an unsigned.
    if (value > 0 && value <= 65535) return static_cast<std::uint16_t>(value);
  } else {
    servent entry{};
    servent* found = nullptr;
    std::array<char, 1024> buffer{};
    if (::getservbyname_r(address.port.c_str(), "tcp", &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
      // The service entry holds its port in network byte order.
      return ntohs(static_cast<std::uint16_t>(found->s_port));
    }
  }
  throw FirebirdError("Cannot reach the ERP server " + address.host + ": no TCP port '" + address.port + "'",
                      isc_network_error);
}

}  // namespace

std::optional<ServerAddress> serverAddressOf(std::string_view database) {
  for (const auto scheme : kTcpSchemes) {
    if (startsWithIgnoringAsciiCase(database, scheme)) return fromUrl(database.substr(scheme.size()));
  }
  if (database.find("://") != std::string_view::npos) return std::nullopt;  // xnet://, wnet://
  return fromLegacyText(database);
}

void probeServer(std::string_view database, std::chrono::milliseconds timeout) {
  const auto address = serverAddressOf(database);
  if (!address) return;
  net::DeadlineStream stream;
  try {
    stream.connect(address->host, portNumber(*address), timeout);
  } catch (const net::NetworkError& failure) {
    throw FirebirdError("Cannot reach the ERP server: " + std::string(failure.what()), isc_network_error);
  }
  stream.close();
}

}  // namespace korvo::platform::firebird
