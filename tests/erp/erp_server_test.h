#pragma once

// A GoogleTest fixture with a fresh ERP database on the test server for every
// test. Without a server the test fails and says how to start one.

#include <gtest/gtest.h>

#include <optional>

#include "platform/firebird/connection.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"
#include "tests/support/test_database.h"

namespace korvo::erp_testing {

class ErpServerTest : public ::testing::Test {
 protected:
  // Whether the database gets the ERP schema.
  virtual bool withSchema() const { return true; }
  // What a derived fixture's tests start with, once the connection is open.
  virtual void prepareDatabase() {}

  void SetUp() override {
    if (auto problem = korvo::testing::openTestDatabase(server_, database_, "erp.fdb", withSchema())) {
      FAIL() << *problem;
    }
    connection_.emplace(database_->options());
    prepareDatabase();
  }

  void TearDown() override {
    connection_.reset();
    database_.reset();
  }

  platform::firebird::Connection& connection() { return *connection_; }
  const ErpDatabase& database() const { return *database_; }
  const TestServer& server() const { return server_; }

  TestServer server_;
  std::optional<ErpDatabase> database_;
  std::optional<platform::firebird::Connection> connection_;
};

}  // namespace korvo::erp_testing
