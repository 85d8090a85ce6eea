#pragma once

#include <optional>
#include <string>

#include "platform/firebird/connection.h"

namespace korvo::erp_testing {

// The Firebird server the tests use: KORVO_TEST_FIREBIRD as host/port
// (default 127.0.0.1/3050), SYSDBA with the ERP administrator password setting
// (DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD overrides its default).
struct TestServer {
  std::string host;
  int port = 3050;
  platform::firebird::ConnectionOptions options;

  // The connection text of a database file on this server.
  std::string connectionText(const std::string& path) const;
};

TestServer testServer();

// Empty when something answers on the server's port; otherwise the message a
// test fails with, which says how to start the server.
std::optional<std::string> serverUnavailable(const TestServer& server);

}  // namespace korvo::erp_testing
