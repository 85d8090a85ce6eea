/*
 * Works out which Firebird server the tests talk to and checks that something listens there. The
 * environment variable, or the local default when it is unset or blank, is split into host and
 * port and joined with connection options built from the settings. The same host and port then
 * feed both the TCP probe and the connection text of a database file. A malformed port throws,
 * while an unreachable server comes back as a message.
 */
#include "tests/erp/test_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "platform/error.h"
#include "platform/file_descriptor.h"
#include "platform/settings.h"

namespace korvo::erp_testing {
namespace {

constexpr const char* kServerVariable = "KORVO_TEST_FIREBIRD";
constexpr const char* kDefaultServer = "127.0.0.1/3050";

bool answers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A name can resolve to several addresses, such as IPv6 and IPv4 for localhost, so the loop
  // tries them in turn until one accepts.
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (auto* address = found; address && !connected; address = address->ai_next) {
    const platform::FileDescriptor socket(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
    connected = socket.get() >= 0 && ::connect(socket.get(), address->ai_addr, address->ai_addrlen) == 0;
  }
  ::freeaddrinfo(found);
  return connected;
}

}  // namespace

std::string TestServer::connectionText(const std::string& path) const {
  return host + "/" + std::to_string(port) + ":" + path;
}

TestServer testServer() {
  const char* value = std::getenv(kServerVariable);
  std::string text = value && *value ? value : kDefaultServer;
  auto slash = text.rfind('/');
  TestServer server;
  server.host = text.substr(0, slash);
  if (slash != std::string::npos) {
    auto portText = text.substr(slash + 1);
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), server.port);
    // from_chars stops at the first character that is not a digit without reporting an error, so
    // "3050x" is caught only by the check on end.
    if (error != std::errc{} || end != portText.data() + portText.size()) {
      throw Error(std::string(kServerVariable) + " must be host/port, not '" + text + "'");
    }
  }
  auto settings = platform::Settings::load("/nonexistent/" + std::string(platform::Settings::kFileName));
  server.options = platform::firebird::ConnectionOptions::erp(settings);
  return server;
}

std::optional<std::string> serverUnavailable(const TestServer& server) {
  if (answers(server.host, server.port)) return std::nullopt;
  return "No Firebird server answers at " + server.host + "/" + std::to_string(server.port) +
         ". Start one with scripts/start-firebird.sh (as root), or point " + kServerVariable +
         " (host/port) at one whose SYSDBA password is the ERP administrator password setting.";
}

}  // namespace korvo::erp_testing
