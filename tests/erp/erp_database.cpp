/*
 * Creates a scratch database on the test server, optionally gives it the ERP schema, and drops it
 * again in the destructor.
 */
#include "tests/erp/erp_database.h"

#include "platform/firebird/database_admin.h"
#include "platform/firebird/query.h"
#include "tests/erp/erp_schema.h"

namespace korvo::erp_testing {

using platform::firebird::Connection;
using platform::firebird::Query;

void applyErpSchema(Connection& connection) {
  connection.startTransaction();
  try {
    Query statement(connection);
    // Keeps colons in the schema's statements from being read as named parameters.
    statement.setParamCheck(false);
    for (const auto& text : erpSchemaStatements()) {
      statement.setSql(text);
      statement.execute();
    }
    connection.commit();
  } catch (...) {
    // A failing statement undoes the whole schema, and the caller still gets the original error.
    connection.rollback();
    throw;
  }
}

ErpDatabase::ErpDatabase(const TestServer& server, const std::string& fileName, bool withSchema)
    : options_(server.options) {
  options_.database = server.connectionText((directory_.path() / fileName).string());
  platform::firebird::NewDatabase settings;
  settings.forcedWrites = false;
  platform::firebird::createDatabase(options_, settings);
  if (withSchema) {
    // Lives only in this block, so the connection is closed again before the constructor returns.
    Connection connection(options_);
    applyErpSchema(connection);
  }
}

ErpDatabase::~ErpDatabase() {
  try {
    // Caught here, because an exception leaving a destructor would end the program.
    platform::firebird::dropDatabase(options_);
  } catch (const std::exception&) {
    // The scratch directory goes anyway; the server drops what it still holds.
  }
}

}  // namespace korvo::erp_testing
