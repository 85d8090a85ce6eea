/*
 * Checks the schema as text, then as tables on the server, then by running the integration
 * statements against it. The text test needs no server; the others get a fresh database for each
 * test from ErpServerTest.
 */
#include "tests/erp/erp_schema.h"

#include <gtest/gtest.h>

#include "erp/erp_sql.h"
#include "platform/firebird/query.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::erp_testing {
namespace {

using namespace korvo::erp;

using platform::firebird::Query;

TEST(ErpSchemaText, SplitsIntoStatementsWithoutComments) {
  auto statements = erpSchemaStatements();
  ASSERT_FALSE(statements.empty());
  int tables = 0;
  for (const auto& statement : statements) {
    // The splitter drops whole comment lines only, so a comment placed after code on the same line
    // of the schema fails here.
    EXPECT_EQ(statement.find("--"), std::string::npos) << statement;
    EXPECT_NE(statement.back(), ';') << statement;
    // Adds 1 for each match, case-sensitively; the total has to agree with the table names listed
    // in the next test.
    tables += statement.starts_with("create table ");
  }
  EXPECT_EQ(tables, 8);
}

class ErpSchemaTest : public ErpServerTest {};

TEST_F(ErpSchemaTest, HoldsTheTablesTheIntegrationMethodsUse) {
  Query tables(connection());
  // Firebird can pad catalogue names with blanks, hence the trim; the flag leaves out the system
  // tables.
  tables.setSql(
      "select trim(RDB$RELATION_NAME) as NAME from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 "
      "order by RDB$RELATION_NAME");
  tables.open();
  std::vector<std::string> names;
  for (; !tables.eof(); tables.next()) names.push_back(tables.field("NAME").asText());
  EXPECT_EQ(names, (std::vector<std::string>{"CAIXA", "CATEGORIAFINANCEIRA", "CHEQUE", "CLIENTE", "COLABORADOR",
                                             "ESTOQUETERCEIROS", "FILIAL", "RECEBER"}));
}

// Every statement of the integration methods runs unchanged on the schema,
// also with the caller texts that are hardest to quote.
TEST_F(ErpSchemaTest, RunsEveryStatementOfTheIntegrationMethods) {
  for (auto [tipo, inscricao] : std::vector<std::pair<std::string, std::string>>{
           {"F", "12345678909"}, {"J", "O'Brien's; --"}, {"", ""}, {"F'", "JOSÉ \\ “x”"}}) {
    for (const auto& statement : everyErpStatement(tipo, inscricao)) {
      SCOPED_TRACE(statement.name + " for " + tipo + "/" + inscricao);
      Query query(connection());
      query.setSql(statement.text);
      if (statement.text.starts_with("update")) {
        query.setInteger("REC_EMP", 1);
        query.setInteger("REC_GUID", 7);
        // The longer key is bound only where the statement names it.
        if (statement.text.find(":REC_FIL") != std::string::npos) {
          query.setInteger("REC_FIL", 1);
          query.setDateTime("REC_DTA", date(2021, 5, 10));
          query.setInteger("REC_PER", 1);
          query.setInteger("REC_MCX", 1);
          query.setInteger("REC_PAR", 1);
        }
        // No rows were added, so an update that runs properly changes none.
        EXPECT_NO_THROW(EXPECT_EQ(query.execute(), 0u));
      } else {
        // Opening without an exception is enough; the rows are not looked at.
        EXPECT_NO_THROW(query.open());
      }
    }
  }
}

}  // namespace
}  // namespace korvo::erp_testing
