#pragma once

#include <string>

#include "platform/firebird/connection.h"
#include "tests/erp/scratch_directory.h"
#include "tests/erp/test_server.h"

namespace korvo::erp_testing {

// Runs every statement of the ERP schema, committed as one transaction.
void applyErpSchema(platform::firebird::Connection& connection);

// A scratch database on the test server, dropped (file and directory) when the
// object goes. Writes are not forced to disk: it is meant to be thrown away.
class ErpDatabase {
 public:
  explicit ErpDatabase(const TestServer& server, const std::string& fileName = "erp.fdb", bool withSchema = true);
  ~ErpDatabase();
  ErpDatabase(const ErpDatabase&) = delete;
  ErpDatabase& operator=(const ErpDatabase&) = delete;

  const std::string& connectionText() const { return options_.database; }
  // The file as its server names it: the connection text after "host/port:",
  // what a station's ARQ_FDB holds.
  std::string filePath() const { return options_.database.substr(options_.database.find(':') + 1); }
  // Login and code page of the test server, "DATABASE" set to this database.
  const platform::firebird::ConnectionOptions& options() const { return options_; }

 private:
  ScratchDirectory directory_;
  platform::firebird::ConnectionOptions options_;
};

}  // namespace korvo::erp_testing
