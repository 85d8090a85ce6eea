/*
 * Checks the generator on three levels: the scaling arithmetic, the check digits of the
 * identities, and complete loads into scratch databases. The load tests share smallDemo for their
 * options, so they run on a few hundred rows with a fixed day. Repeatability is tested by dumping
 * the tables as text with contents() and comparing the dumps of separate databases.
 */
#include "tests/erp/demo_data.h"

#include <gtest/gtest.h>

#include "platform/firebird/query.h"
#include "tests/erp/demo_identity.h"
#include "tests/erp/erp_server_test.h"
#include "tests/support/first_row.h"

namespace korvo::erp_testing {
namespace {

using korvo::testing::firstRowInteger;
using platform::firebird::Connection;
using platform::firebird::Query;

// The factor gives 60 customers, 600 receivables, 120 cheques and 30 consignment rows.
DemoOptions smallDemo(std::uint64_t seed) {
  DemoOptions options;
  options.seed = seed;
  // A fixed day, because the real date would make the rows differ from one day to the next.
  options.today = date(2024, 6, 15);
  options.scale = DemoScale{}.scaledBy(0.0006);
  // Set after scaledBy, which would otherwise leave the defaults of 20 and 36.
  options.scale.branches = 4;
  options.scale.categories = 5;
  return options;
}

// Everything the generator wrote, as text, table by table in key order.
std::string contents(Connection& connection) {
  std::string all;
  for (const char* sql :
       {"select * from FILIAL order by FIL_COD", "select * from CAIXA order by CXA_FIL, CXA_DTA, CXA_PER",
        "select * from CATEGORIAFINANCEIRA order by CTF_COD", "select * from COLABORADOR order by COL_COD",
        "select * from CLIENTE order by CLI_COL", "select * from RECEBER order by REC_MCX, REC_PAR",
        "select * from CHEQUE order by CHQ_COD", "select * from ESTOQUETERCEIROS order by ETE_COD"}) {
    Query query(connection);
    query.setSql(sql);
    query.open();
    for (; !query.eof(); query.next()) {
      for (const auto& column : query.result().columns()) all += query.field(column.name).asText() + "|";
      all += "\n";
    }
  }
  return all;
}

TEST(DemoScale, ScalesPeopleAndMovementsButNotBranches) {
  auto small = DemoScale{}.scaledBy(0.01);
  EXPECT_EQ(small.branches, 20);
  EXPECT_EQ(small.categories, 36);
  EXPECT_EQ(small.customers, 1000);
  EXPECT_EQ(small.receivables, 10000);
  EXPECT_EQ(small.cheques, 2000);
  EXPECT_EQ(small.consignments, 500);
  // The product rounds to 0, so this checks the lower bound of one.
  EXPECT_EQ(DemoScale{}.scaledBy(1e-9).customers, 1);
}

TEST(DemoIdentity, RegistrationNumbersHaveValidCheckDigits) {
  DemoRandom random(7);
  for (int i = 0; i < 200; ++i) {
    auto number = cpf(random);
    ASSERT_EQ(number.size(), 11u);
    // Works out the first check digit independently of the generator's code: weights 10 down to 2
    // over nine digits, then mod 11. A remainder of 3 gives 8; remainders 0 and 1 give 0.
    int sum = 0;
    for (int k = 0; k < 9; ++k) sum += (number[static_cast<std::size_t>(k)] - '0') * (10 - k);
    int first = sum % 11 < 2 ? 0 : 11 - sum % 11;
    EXPECT_EQ(number[9] - '0', first) << number;
    EXPECT_EQ(cnpj(random).size(), 14u);
  }
  EXPECT_EQ(cpf(random).find_first_not_of("0123456789"), std::string::npos);
}

class DemoDataTest : public ErpServerTest {};

TEST_F(DemoDataTest, TheSameSeedGivesTheSameRowsAndAnotherSeedOthers) {
  generateDemoData(connection(), smallDemo(42));
  auto first = contents(connection());

  // Every load gets its own database, since the generator expects empty tables.
  ErpDatabase again(server(), "again.fdb");
  Connection second(again.options());
  generateDemoData(second, smallDemo(42));
  EXPECT_EQ(contents(second), first);

  ErpDatabase other(server(), "other.fdb");
  Connection third(other.options());
  generateDemoData(third, smallDemo(43));
  EXPECT_NE(contents(third), first);
}

TEST_F(DemoDataTest, WritesTheRowsAskedForWithAccentedNamesAndABusyFirstCustomer) {
  auto options = smallDemo(1);
  generateDemoData(connection(), options);
  auto& c = connection();
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from FILIAL"), options.scale.branches);
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from CATEGORIAFINANCEIRA"), options.scale.categories);
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from COLABORADOR"), options.scale.customers);
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from CLIENTE"), options.scale.customers);
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from RECEBER"), options.scale.receivables);
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from CHEQUE"), options.scale.cheques);
  EXPECT_EQ(firstRowInteger(c, "select count(*) as N from ESTOQUETERCEIROS"), options.scale.consignments);
  // These rows are certain for any seed, because the first sales, cheques and consignments are
  // assigned to customer 1.
  EXPECT_GT(firstRowInteger(c, "select count(*) as N from RECEBER where REC_COL = 1"), 0);
  EXPECT_GT(firstRowInteger(c, "select count(*) as N from CHEQUE where CHQ_COL = 1"), 0);
  EXPECT_GT(firstRowInteger(c, "select count(*) as N from ESTOQUETERCEIROS where ETE_COL = 1"), 0);
  // The date in the text is the one smallDemo sets as today; the two have to change together.
  EXPECT_GT(firstRowInteger(c, "select count(*) as N from RECEBER where REC_SLD > 0 and REC_DTV < '2024-06-15'"), 0);

  Query names(c);
  names.setSql("select COL_NOM from COLABORADOR");
  names.open();
  int accented = 0;
  for (; !names.eof(); names.next()) {
    auto name = names.field("COL_NOM").asText();
    // In UTF-8 the accented letters of the name lists begin with the byte C3. The comparison adds
    // 1 for a name that contains it, otherwise 0.
    accented += name.find_first_of("\xC3") != std::string::npos;
  }
  EXPECT_GT(accented, 0);
  auto customer = demoCustomer(c, 1);
  EXPECT_TRUE(customer.tipo == "F" || customer.tipo == "J");
  EXPECT_FALSE(customer.inscricao.empty());
}

}  // namespace
}  // namespace korvo::erp_testing
