// The readers of erp_reads.h: each statement's columns land in the right
// fields of its row record, and a customer without rows reads as zeros.
#include "erp/erp_reads.h"
#include "erp/erp_sql.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/erp/erp_server_test.h"

namespace korvo::erp_testing {
namespace {

using namespace korvo::erp;
using platform::firebird::Query;

class ErpReadsTest : public ErpServerTest {};

// One customer owns all the document rows. The quote in its number 123'4 shows that such a number
// gets through the SQL text intact, while number 0 belongs to nobody and gives the empty answers.
TEST_F(ErpReadsTest, EveryReaderFillsItsRecordAndReadsNoRowAsZeros) {
  ErpFixture fixture(connection());
  // Has to come before addCustomer, which would otherwise insert category 3 with default values.
  fixture.add(CategoriaFinanceira{
      .cod = 3, .nom = "Ouro", .ape = std::nullopt, .ckl = "S", .lim = money("1500.50"), .dia = 5, .lcvc = "S"});
  fixture.addCustomer(10, "F", "123'4", 3);
  fixture.add(Filial{.cod = 1});
  fixture.add(Filial{.cod = 2});
  // Only branch 1 gets a cash day, so that branch 2 shows what the readers give without one:
  // 2000-01-01 and period 0.
  fixture.add(Caixa{.fil = 1, .dta = date(2024, 3, 2), .per = 2});
  // Overdue by 30 days with 200 of 300 still open; the next one is due in 30 days with all 50
  // open. The different amounts tell the sums apart below.
  fixture.add(Receber{.fil = 2,
                      .mcx = 1,
                      .col = 10,
                      .dte = date(2024, 1, 2),
                      .dtv = daysFromToday(-30),
                      .vlr = money("300"),
                      .vtp = money("100"),
                      .sld = money("200")});
  fixture.add(Receber{.fil = 2,
                      .mcx = 2,
                      .col = 10,
                      .dte = date(2024, 1, 2),
                      .dtv = daysFromToday(30),
                      .vlr = money("50"),
                      .sld = money("50")});
  fixture.add(Cheque{.fil = 1, .cod = 1, .col = 10, .vlr = money("10"), .sts = 1});

  Query query(connection());
  auto categorias = readFinancialCategories(query, "F", "123'4");
  ASSERT_EQ(categorias.size(), 1U);
  // The null ape is expected back as empty text.
  EXPECT_EQ(categorias[0],
            (CategoriaFinanceiraRow{3, "", "Ouro", "S", money("1500.5"), "N", 5, "N", "N", "N", "N", "S"}));
  EXPECT_TRUE(readFinancialCategories(query, "F", " ").empty());
  EXPECT_EQ(readFinancialCategories(query, "", "").size(), 1U);

  const CategoriaFinanceiraRow categoria{3, "", "Ouro", "S", money("1500.5"), "N", 5, "N", "N", "N", "N", "S"};
  // 250 is the open 200 plus 50 of the two receivables and 10 is the cheque; no consignment row
  // was added, hence the last 0.
  EXPECT_EQ(readCategoryBalance(query, "F", "123'4"),
            (SaldoCategoriaRow{categoria, money("250"), money("10"), money("0")}));
  EXPECT_EQ(readCategoryBalance(query, "F", "0"), SaldoCategoriaRow{});

  // 200 is open and overdue, 50 open and not yet due, 350 the sum of both vlr (300 + 50), and 100
  // the vtp of the first.
  EXPECT_EQ(readCategoryCredit(query, categoryCreditSql("F", "123'4")),
            (CrediarioCategoriaRow{categoria, money("200"), money("50"), money("350"), money("100")}));
  EXPECT_EQ(readCategoryCredit(query, categoryCreditSql("F", "0")), CrediarioCategoriaRow{});

  auto porFilial = readBranchBalances(query, branchBalanceSql("F", "123'4"));
  // Sorted by branch so that the comparison does not depend on the order in which the rows arrive.
  std::sort(porFilial.begin(), porFilial.end(), [](const auto& a, const auto& b) { return a.fil < b.fil; });
  EXPECT_EQ(porFilial, (std::vector<SaldoFilialRow>{{1, money("0"), money("10"), money("0")},
                                                    {2, money("250"), money("0"), money("0")}}));
  EXPECT_TRUE(readBranchBalances(query, branchBalanceSql("F", "0")).empty());

  EXPECT_EQ(readCustomerReceivables(query, "F", "123'4"), money("250"));
  EXPECT_EQ(readCustomerReceivables(query, "F", "0"), Money());

  auto ativas = readActiveBranches(query);
  std::sort(ativas.begin(), ativas.end(), [](const auto& a, const auto& b) { return a.fil < b.fil; });
  EXPECT_EQ(ativas, (std::vector<FilialCaixaRow>{{1, date(2024, 3, 2), 2}, {2, date(2000, 1, 1), 0}}));

  auto filter = readFilterBranches(query, "F", "123'4");
  std::sort(filter.begin(), filter.end(), [](const auto& a, const auto& b) { return a.fil < b.fil; });
  ASSERT_EQ(filter.size(), 2U);
  // The 5 matches the category's dia. The last value is 0 for branch 1, which has no receivable,
  // and 30 for branch 2, whose older one fell due 30 days ago.
  EXPECT_EQ(filter[0], (FilialDoFiltroRow{1, date(2024, 3, 2), 2, 5, 0}));
  EXPECT_EQ(filter[1], (FilialDoFiltroRow{2, date(2000, 1, 1), 0, 5, 30}));

  EXPECT_EQ(readReturnedCheques(query, "F", "123'4"), (ChequesCliente{1, 0}));
  EXPECT_EQ(readReturnedCheques(query, "F", "0"), (ChequesCliente{0, 0}));
}

}  // namespace
}  // namespace korvo::erp_testing
