/*
 * Checks how a connection gets its options, opens, closes and reports failure. The first two tests
 * need no server and look only at settings and the DATABASE parameter; the rest run against the
 * real one. Several never call open() on the connection, because running a query on a closed
 * connection opens it with the parameters it holds at that moment. The failure cases expect
 * Firebird's own message to come through.
 */
#include "platform/firebird/connection.h"

#include <gtest/gtest.h>

#include "platform/firebird/database_admin.h"
#include "platform/firebird/firebird_error.h"
#include "platform/firebird/query.h"
#include "platform/settings.h"
#include "tests/erp/erp_server_test.h"
#include "tests/support/first_row.h"

namespace korvo::platform::firebird {
namespace {

using erp_testing::ErpServerTest;

// Firebird's isc_io_error.
constexpr std::intptr_t kIoError = 335544344;

class ConnectionTest : public ErpServerTest {
 protected:
  // The tests here read only system tables, so the ERP tables are not needed.
  bool withSchema() const override { return false; }
};

// The value of the one column V that `sql` selects.
std::string firstValue(Connection& connection, const std::string& sql) {
  return korvo::testing::firstRowText(connection, sql, "V");
}

// Only the password and code page are set; the remaining values show what the options hold when
// the settings say nothing about them.
TEST(ConnectionOptions, ComeFromTheSettings) {
  Settings settings;
  settings.set(setting::kErpAdminPassword, "segredo");
  settings.set(setting::kErpCodePage, "ISO8859_1");
  auto options = ConnectionOptions::erp(settings);
  EXPECT_EQ(options.database, "database.fdb");
  EXPECT_EQ(options.userName, "sysdba");
  EXPECT_EQ(options.password, "segredo");
  EXPECT_EQ(options.roleName, "RoleName");
  EXPECT_EQ(options.codePage, CodePage::latin1);
}

// The name is matched in any case, but DATABASE is the parameter under test: another name, such as
// HostName, throws instead of being ignored.
TEST(ConnectionParams, DatabaseIsMatchedWithoutRegardToCase) {
  Connection connection(ConnectionOptions{});
  EXPECT_EQ(connection.param("Database"), "database.fdb");
  connection.setParam("database", "SRV01/3050:C:\\DADOS\\LOJA.FDB");
  EXPECT_EQ(connection.param("DATABASE"), "SRV01/3050:C:\\DADOS\\LOJA.FDB");
  EXPECT_THROW(connection.setParam("HostName", "x"), Error);
  EXPECT_FALSE(connection.isOpen());
}

TEST_F(ConnectionTest, OpensTheDatabaseItsParameterNames) {
  Connection other(server().options);
  other.setParam("DATABASE", database().connectionText());
  other.open();
  EXPECT_TRUE(other.isOpen());
  EXPECT_EQ(firstValue(other, "select 'ok' as V from RDB$DATABASE"), "ok");
  other.close();
  EXPECT_FALSE(other.isOpen());
}

TEST_F(ConnectionTest, TheInitialDatabaseReachesNoDatabaseAndFailsWithFirebirdsMessage) {
  auto options = server().options;
  // The server and login are the working ones and only the database is the built-in default, so
  // the failure can come from nothing but the file.
  options.database = ConnectionOptions{}.database;
  Connection fresh(options);
  Query query(fresh);
  query.setSql("select 1 as V from RDB$DATABASE");
  try {
    query.open();
    FAIL() << "opened database.fdb";
  } catch (const FirebirdError& error) {
    EXPECT_NE(std::string(error.what()).find("database.fdb"), std::string::npos) << error.what();
    // The I/O error code tells a database that cannot be opened from a refused login, which would
    // also throw a FirebirdError.
    EXPECT_EQ(error.code(), kIoError) << error.what();
  }
  // The query tried to open the connection itself; a failed attempt must leave it closed.
  EXPECT_FALSE(fresh.isOpen());
}

TEST_F(ConnectionTest, AStatementOnAClosedConnectionOpensItWithTheDatabaseItHoldsThen) {
  auto options = server().options;
  Connection later(options);  // "database.fdb"
  later.setParam("DATABASE", database().connectionText());
  Query query(later);
  query.setSql("select 7 as V from RDB$DATABASE");
  query.open();
  EXPECT_TRUE(later.isOpen());
  EXPECT_EQ(query.field("V").asInteger(), 7);

  // Closed again (as between two calls): the next statement reopens it.
  later.close();
  // The query keeps its SQL text across the close, so it runs again without another setSql.
  query.open();
  EXPECT_TRUE(later.isOpen());
  EXPECT_EQ(query.field("V").asInteger(), 7);
}

TEST_F(ConnectionTest, AWrongPasswordFailsWithTheServersMessage) {
  auto options = database().options();
  options.password = "not-the-password";
  Connection wrong(options);
  try {
    wrong.open();
    FAIL() << "logged in with a wrong password";
  } catch (const FirebirdError& error) {
    // Only a word of the message is matched, enough to show that the server's reason reached the
    // caller.
    EXPECT_NE(std::string(error.what()).find("password"), std::string::npos) << error.what();
  }
}

TEST_F(ConnectionTest, LogsInAsSysdbaWithDialect3) {
  EXPECT_EQ(firstValue(connection(), "select current_user as V from RDB$DATABASE"), "SYSDBA");
  EXPECT_EQ(firstValue(connection(), "select MON$SQL_DIALECT as V from MON$DATABASE"), "3");
  // No character set is requested: the server passes text through as stored.
  EXPECT_EQ(firstValue(connection(),
                       "select trim(C.RDB$CHARACTER_SET_NAME) as V from MON$ATTACHMENTS A "
                       "join RDB$CHARACTER_SETS C on C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
                       "where A.MON$ATTACHMENT_ID = current_connection"),
            "NONE");
}

TEST_F(ConnectionTest, ReachesADatabaseWhosePathIsNotAscii) {
  auto options = database().options();
  auto slash = options.database.rfind('/');
  // The last slash belongs to the file path, not to the host/port part, so the new database lands
  // in the same directory as the test's own.
  options.database = options.database.substr(0, slash) + "/Lojas São João – ação.fdb";
  NewDatabase creation;
  creation.forcedWrites = false;
  createDatabase(options, creation);
  {
    // The inner scope ends this connection before dropDatabase runs, since Firebird will not drop
    // a database that another attachment is using.
    Connection accented(options);
    EXPECT_EQ(firstValue(accented, "select 'sim' as V from RDB$DATABASE"), "sim");
    EXPECT_NE(firstValue(accented, "select MON$DATABASE_NAME as V from MON$DATABASE").find("ação.fdb"),
              std::string::npos);
  }
  dropDatabase(options);
}

TEST_F(ConnectionTest, AQueryOutlivingItsConnectionFailsCleanly) {
  // The optional lets the test destroy the connection while the query that was built on it lives
  // on. The next open must throw an Error rather than reach into the destroyed object.
  std::optional<Connection> shortLived(std::in_place, database().options());
  Query query(*shortLived);
  query.setSql("select 1 as V from RDB$DATABASE");
  query.open();
  shortLived.reset();
  EXPECT_THROW(query.open(), Error);
}

}  // namespace
}  // namespace korvo::platform::firebird
