#pragma once

#include <optional>
#include <string>

#include "tests/erp/erp_database.h"
#include "tests/erp/test_server.h"

namespace korvo::testing {

// For a fixture's SetUp: points `server` at the Firebird test server and makes
// `database` a scratch database named `fileName` on it. Without a server it
// leaves `database` empty and answers the message to fail the test with,
// which says how to start one.
inline std::optional<std::string> openTestDatabase(erp_testing::TestServer& server,
                                                   std::optional<erp_testing::ErpDatabase>& database,
                                                   const std::string& fileName, bool withSchema = true) {
  server = erp_testing::testServer();
  if (auto problem = erp_testing::serverUnavailable(server)) return problem;
  database.emplace(server, fileName, withSchema);
  return std::nullopt;
}

}  // namespace korvo::testing
