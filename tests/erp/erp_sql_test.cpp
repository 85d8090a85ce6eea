// What the integration methods' statements answer on small fixtures.
#include "erp/erp_sql.h"

#include <gtest/gtest.h>

#include "platform/firebird/query.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::erp_testing {
namespace {

using namespace korvo::erp;

using platform::firebird::Query;

// Each test inserts its rows through fixture(), runs one statement through open() and compares
// columns by name with totals worked out by hand. Amounts and dates that must be left out differ
// from those that count, so a wrong total tends to show which row slipped in.
class ErpQueriesTest : public ErpServerTest {
 protected:
  // The fixture needs connection(), so it is built here and not in a constructor. fixture()
  // dereferences the optional unchecked and may be used only after this has run.
  void prepareDatabase() override { fixture_.emplace(connection()); }

  // Replaces query_ on every call, which destroys the previous Query. A reference from an earlier
  // call no longer shows the earlier rows, so a test must finish reading one result before it
  // opens the next.
  Query& open(const std::string& sql) {
    query_.emplace(connection());
    query_->setSql(sql);
    query_->open();
    return *query_;
  }

  ErpFixture& fixture() { return *fixture_; }

  // Members of this class are destroyed before the ErpServerTest part, in reverse order: query_
  // first, then fixture_. Keep both here so that neither outlives what the base class holds.
  std::optional<ErpFixture> fixture_;
  std::optional<Query> query_;
};

// Expected sums: receivables 100.25 + 50 = 150.25, cheques 10 + 20 + 30 = 60, consignment 24.69.
// Every other row breaks exactly one condition, so each condition is tested on its own.
TEST_F(ErpQueriesTest, CategoryBalanceSumsOpenReceivablesChequesAndConsignment) {
  fixture().add(CategoriaFinanceira{.cod = 3, .nom = "Crediário Ouro", .ckl = "S", .lim = money("1500.50"), .dia = 5});
  fixture().addCustomer(10, "F", "12345678909", 3);
  fixture().addCustomer(11, "F", "99999999999", 3);
  // Receivables: open ones of company 1 count.
  fixture().add(Receber{.mcx = 1, .col = 10, .sld = money("100.25")});
  fixture().add(Receber{.mcx = 2, .col = 10, .sld = money("50")});
  fixture().add(Receber{.mcx = 3, .col = 10, .sld = money("0")});
  fixture().add(Receber{.emp = 2, .mcx = 4, .col = 10, .sld = money("999")});
  // Customer 11 shares category 3 with customer 10. The 777 must stay out, because the sums are
  // per customer and not per category.
  fixture().add(Receber{.mcx = 5, .col = 11, .sld = money("777")});
  // Cheques: in hand; deposited and due recently; returned and unsettled count.
  fixture().add(Cheque{.cod = 1, .col = 10, .vlr = money("10"), .sts = 1});
  fixture().add(Cheque{.cod = 2, .col = 10, .vlr = money("20"), .sts = 2, .dtv = daysFromToday(-2)});
  // Same status as cheque 2 but due 30 days ago, so it no longer counts. The reference statement
  // keeps such cheques only while the due date plus 5 days lies after today.
  fixture().add(Cheque{.cod = 3, .col = 10, .vlr = money("40"), .sts = 2, .dtv = daysFromToday(-30)});
  fixture().add(Cheque{.cod = 4, .col = 10, .vlr = money("30"), .sts = 3, .ddv = daysFromToday(-10)});
  // Status 3 like cheque 4, but with .dac set: this one is settled and its 80 stays out.
  fixture().add(Cheque{.cod = 5, .col = 10, .vlr = money("80"), .sts = 3, .dac = daysFromToday(-1)});
  fixture().add(Cheque{.cod = 6, .col = 10, .vlr = money("5"), .sts = 7});
  fixture().add(Cheque{.emp = 2, .cod = 7, .col = 10, .vlr = money("300"), .sts = 1});
  // Consignment: 2 × 12.3456 = 24.6912, to two decimals 24.69.
  fixture().add(EstoqueTerceiros{.cod = 1, .col = 10, .qtd = money("2"), .pru = money("12.3456")});
  // A set .pop takes the line out of the consignment sum, otherwise the result would be 74.69.
  fixture().add(EstoqueTerceiros{.cod = 2, .col = 10, .qtd = money("1"), .pru = money("50"), .pop = 1});

  auto& row = open(categoryBalanceSql("F", "12345678909"));
  // The row count is asserted first because fields of an empty result read as zero, as the end of
  // this test shows, and would give misleading failures further down.
  ASSERT_EQ(row.recordCount(), 1u);
  EXPECT_EQ(row.field("CTF_COD").asInteger(), 3);
  EXPECT_EQ(row.field("CTF_NOM").asText(), "Crediário Ouro");
  EXPECT_EQ(row.field("CTF_CKL").asText(), "S");
  EXPECT_EQ(row.field("CTF_LIM").asMoney(), money("1500.50"));
  EXPECT_EQ(row.field("CTF_DIA").asInteger(), 5);
  EXPECT_EQ(row.field("RECEBER").asMoney(), money("150.25"));
  EXPECT_EQ(row.field("CHEQUE").asMoney(), money("60"));
  EXPECT_EQ(row.field("CONSIGNADO").asMoney(), money("24.69"));
  // Checks that the value read from the server adds up exactly as Money: 150.25 + 49.75 is 200,
  // with no binary rounding.
  EXPECT_EQ(row.field("RECEBER").asMoney() + money("49.75"), money("200"));

  // An unknown customer gives no row at all, not a row of zeros. Reading a field is still allowed
  // then and yields 0 or an empty Money.
  auto& unknown = open(categoryBalanceSql("F", "00000000000"));
  EXPECT_TRUE(unknown.eof());
  EXPECT_EQ(unknown.field("CTF_COD").asInteger(), 0);
  EXPECT_EQ(unknown.field("RECEBER").asMoney(), Money());
}

TEST_F(ErpQueriesTest, CustomerReceivablesFindsATypeOrNumberWithAQuote) {
  fixture().addCustomer(10, "F", "123'456");
  fixture().add(Receber{.mcx = 1, .col = 10, .sld = money("150.25")});
  // A negative balance is not an open receivable; if it were summed, the result would be 147.25.
  fixture().add(Receber{.mcx = 2, .col = 10, .sld = money("-3")});
  auto& row = open(customerReceivablesSql("F", "123'456"));
  ASSERT_EQ(row.recordCount(), 1u);
  EXPECT_EQ(row.field("RECEBER").asMoney(), money("150.25"));
  // The part before the quote must not match by itself, which would happen if the literal ended at
  // the quote.
  EXPECT_EQ(open(customerReceivablesSql("F", "123")).recordCount(), 0u);
}

// Of five branches only 1 and 4 qualify: 2 has no .sen, 3 is not in state A, and 5 belongs to
// company 2.
TEST_F(ErpQueriesTest, ActiveBranchesNeedALicenceAndTheActiveState) {
  fixture().add(Filial{.cod = 1});
  fixture().add(Filial{.cod = 2, .sen = std::nullopt});
  fixture().add(Filial{.cod = 3, .sit = "I"});
  fixture().add(Filial{.cod = 4});
  fixture().add(Filial{.emp = 2, .cod = 5});
  fixture().add(Caixa{.fil = 1, .dta = date(2024, 3, 1), .per = 1});
  fixture().add(Caixa{.fil = 1, .dta = date(2024, 3, 2), .per = 1});
  fixture().add(Caixa{.fil = 1, .dta = date(2024, 3, 2), .per = 2});
  // The highest period, 9, lies on an older day. ULTIMOPER must be the highest period of the last
  // day, which is 2, and not the highest of all days.
  fixture().add(Caixa{.fil = 1, .dta = date(2024, 2, 1), .per = 9});

  // The order is appended here because the rows are read by position; without it the server may
  // return the branches in any order.
  auto& rows = open(activeBranchesSql() + " order by FIL_COD");
  ASSERT_EQ(rows.recordCount(), 2u);
  EXPECT_EQ(rows.field("FIL_COD").asInteger(), 1);
  EXPECT_EQ(rows.field("ULTIMOCAIXA").asDateTime(), date(2024, 3, 2));
  EXPECT_EQ(rows.field("ULTIMOPER").asInteger(), 2);
  rows.next();
  EXPECT_EQ(rows.field("FIL_COD").asInteger(), 4);
  // A branch without cash records gets 2000-01-01 as its last day, while its period stays null.
  // Callers have to expect that null.
  EXPECT_EQ(rows.field("ULTIMOCAIXA").asDateTime(), date(2000, 1, 1));
  EXPECT_TRUE(rows.field("ULTIMOPER").isNull());
}

// The four receivables are 10, 40, 25 and 20 days overdue. Only the first and the last qualify, so
// the answer is 20; 40 or 25 would point to the row that was wrongly let in.
TEST_F(ErpQueriesTest, BranchFilterFindsTheLargestOverdueNotYetInTheCloud) {
  fixture().add(CategoriaFinanceira{.cod = 1, .dia = 7});
  fixture().addCustomer(10, "J", "11222333000181", 1);
  fixture().add(Filial{.cod = 1});
  fixture().add(Filial{.cod = 2});
  auto lastCash = daysFromToday(-3);
  fixture().add(Caixa{.fil = 1, .dta = lastCash, .per = 2});
  // Recorded after the last closing and overdue by 10 days: counts.
  fixture().add(
      Receber{.fil = 1, .dta = daysFromToday(-2), .mcx = 1, .col = 10, .dtv = daysFromToday(-10), .sld = money("5")});
  // Overdue by 40 days but already in the cloud: left out.
  fixture().add(Receber{.fil = 1,
                        .dta = daysFromToday(-2),
                        .mcx = 2,
                        .col = 10,
                        .dtv = daysFromToday(-40),
                        .sld = money("5"),
                        .guid = 9});
  // Recorded before the last closing: left out unless control type 2.
  fixture().add(
      Receber{.fil = 1, .dta = daysFromToday(-30), .mcx = 3, .col = 10, .dtv = daysFromToday(-25), .sld = money("5")});
  // As old as the previous receivable, but control type 2 admits it whatever the last closing was.
  // It is overdue by 20 days, more than the 10 of the first one, and so decides the result.
  fixture().add(Receber{.fil = 1,
                        .dta = daysFromToday(-30),
                        .mcx = 4,
                        .col = 10,
                        .dtv = daysFromToday(-20),
                        .sld = money("5"),
                        .ctl = 2});

  auto& rows = open(branchFilterSql("J", "11222333000181") + " order by 1");
  ASSERT_EQ(rows.recordCount(), 2u);
  EXPECT_EQ(rows.field("FIL_COD").asInteger(), 1);
  EXPECT_EQ(rows.field("ULTIMOCAIXA").asDateTime(), lastCash);
  EXPECT_EQ(rows.field("ULTIMOPER").asInteger(), 2);
  EXPECT_EQ(rows.field("CTF_DIA").asInteger(), 7);
  EXPECT_EQ(rows.field("VENCIMENTO").asInteger(), 20);
  rows.next();
  EXPECT_EQ(rows.field("FIL_COD").asInteger(), 2);
  EXPECT_EQ(rows.field("ULTIMOCAIXA").asDateTime(), date(2000, 1, 1));
  // Branch 2 has no receivables yet still gets a row, with 0 days overdue instead of null.
  EXPECT_EQ(rows.field("VENCIMENTO").asInteger(), 0);
}

// Branch 1 has 100 in receivables. Branch 2 has 50, a cheque of 7.5 and 0.5 × 3 = 1.5 on
// consignment. Branch 3 adds up to 0 and must be missing from the answer.
TEST_F(ErpQueriesTest, BranchBalanceGivesOneRowPerBranchWithSomething) {
  fixture().addCustomer(10, "F", "12345678909");
  for (int branch = 1; branch <= 3; ++branch) fixture().add(Filial{.cod = branch});
  fixture().add(Receber{.fil = 1, .mcx = 1, .col = 10, .sld = money("100")});
  fixture().add(Receber{.fil = 2, .mcx = 2, .col = 10, .sld = money("50")});
  fixture().add(Cheque{.fil = 2, .cod = 1, .col = 10, .vlr = money("7.5"), .sts = 4});
  fixture().add(EstoqueTerceiros{.fil = 2, .cod = 1, .col = 10, .qtd = money("0.5"), .pru = money("3")});

  auto& rows = open(branchBalanceSql("F", "12345678909") + " order by 1");
  ASSERT_EQ(rows.recordCount(), 2u);
  EXPECT_EQ(rows.field("FIL_COD").asInteger(), 1);
  EXPECT_EQ(rows.field("TOTAL_RECEBER").asMoney(), money("100"));
  rows.next();
  EXPECT_EQ(rows.field("FIL_COD").asInteger(), 2);
  EXPECT_EQ(rows.field("TOTAL_RECEBER").asMoney(), money("50"));
  EXPECT_EQ(rows.field("TOTAL_CHEQUE").asMoney(), money("7.5"));
  EXPECT_EQ(rows.field("CONSIGNADO").asMoney(), money("1.5"));
}

// The grace days of the category (.dia = 5) are added to the due date, or to the prorogued date
// where there is one, before comparing with today. That gives today - 5, today + 2 and today + 7
// for the three instalments, so only the first is overdue.
TEST_F(ErpQueriesTest, CategoryCreditSplitsInstalmentsByTheirDueDate) {
  fixture().add(CategoriaFinanceira{.cod = 1, .dia = 5});
  fixture().addCustomer(10, "F", "12345678909", 1);
  auto sold = daysFromToday(-60);
  // Due 10 days ago, 5 days of grace: overdue.
  fixture().add(Receber{.mcx = 1,
                        .par = 1,
                        .col = 10,
                        .dte = sold,
                        .dtv = daysFromToday(-10),
                        .vlr = money("100"),
                        .vtp = money("40"),
                        .sld = money("60")});
  // Due 3 days ago, within the grace: still to fall due.
  fixture().add(Receber{
      .mcx = 1, .par = 2, .col = 10, .dte = sold, .dtv = daysFromToday(-3), .vlr = money("100"), .sld = money("100")});
  // Prorogued into the future.
  fixture().add(Receber{.mcx = 1,
                        .par = 3,
                        .col = 10,
                        .dte = sold,
                        .dtv = daysFromToday(-30),
                        .dpr = daysFromToday(2),
                        .vlr = money("100"),
                        .vtp = money("75.5"),
                        .sld = money("24.5")});
  // Without REC_DTE: not instalment credit.
  fixture().add(Receber{.mcx = 2, .col = 10, .dtv = daysFromToday(-90), .vlr = money("1000"), .sld = money("1000")});

  auto& row = open(categoryCreditSql("F", "12345678909"));
  ASSERT_EQ(row.recordCount(), 1u);
  EXPECT_EQ(row.field("CREDIARIO_VENCIDO").asMoney(), money("60"));
  // 100 of the second instalment plus 24.5 of the prorogued one. If the original due date of the
  // third were used, its 24.5 would move to the overdue sum.
  EXPECT_EQ(row.field("A_VENCER").asMoney(), money("124.5"));
  EXPECT_EQ(row.field("EMITIDOS").asMoney(), money("300"));
  // 40 + 75.5; the second instalment has nothing paid. The 1000 without .dte appears in none of
  // the four sums.
  EXPECT_EQ(row.field("PAGOS").asMoney(), money("115.5"));
  EXPECT_EQ(open(categoryCreditSql("F", "00000000000")).recordCount(), 0u);
}

TEST_F(ErpQueriesTest, CategoryRegisterAnswersAllOrTheCustomersOwn) {
  fixture().add(CategoriaFinanceira{.cod = 1, .nom = "Padrão"});
  fixture().add(CategoriaFinanceira{.cod = 2, .nom = "Convênio Prefeitura", .lcvc = "S"});
  fixture().addCustomer(10, "F", "12345678909", 2);
  fixture().add(Colaborador{.cod = 11, .inf = "55555555555"});  // no CLIENTE row

  EXPECT_EQ(open(allCategoriesSql()).recordCount(), 2u);
  auto& own = open(customerCategorySql("F", "12345678909"));
  ASSERT_EQ(own.recordCount(), 1u);
  EXPECT_EQ(own.field("CTF_COD").asInteger(), 2);
  EXPECT_EQ(own.field("CTF_NOM").asText(), "Convênio Prefeitura");
  EXPECT_EQ(own.field("CTF_LCVC").asText(), "S");
  // This person exists, but without a CLIENTE row there is no link to a category, so the answer is
  // empty.
  EXPECT_EQ(open(customerCategorySql("F", "55555555555")).recordCount(), 0u);
  // A blank number must find nobody; it does not fall back to the whole register.
  EXPECT_EQ(open(customerCategorySql("F", "   ")).recordCount(), 0u);
}

// Codes 1 and 2 get a return date and 3 to 5 do not, so the counts are 5 and 2. The returned
// cheque of company 2 would make them 6 and 3.
TEST_F(ErpQueriesTest, ReturnedChequesCountsTotalAndReturned) {
  fixture().addCustomer(10, "F", "12345678909");
  for (int code = 1; code <= 5; ++code) {
    Cheque cheque{.cod = code, .col = 10, .vlr = money("10")};
    if (code <= 2) cheque.ddv = daysFromToday(-code);
    fixture().add(cheque);
  }
  fixture().add(Cheque{.emp = 2, .cod = 6, .col = 10, .ddv = daysFromToday(-1)});
  auto& row = open(returnedChequesSql("F", "12345678909"));
  EXPECT_EQ(row.field("TOTAL").asInteger(), 5);
  EXPECT_EQ(row.field("DEVOLVIDO").asInteger(), 2);
  // Counting without a group always answers one row, even for an unknown customer. TOTAL is then
  // 0, but DEVOLVIDO is a sum over no rows and therefore null, which asInteger() reads as 0.
  auto& none = open(returnedChequesSql("F", "00000000000"));
  EXPECT_EQ(none.field("TOTAL").asInteger(), 0);
  EXPECT_EQ(none.field("DEVOLVIDO").asInteger(), 0);
  EXPECT_TRUE(none.field("DEVOLVIDO").isNull());
}

// Three rows of company 1 and one of company 2. The update may fill only the row whose guid is
// null; the removal then has to clear guid 70 in both branches of company 1 and leave company 2
// alone.
TEST_F(ErpQueriesTest, GuidUpdateNeverOverwritesAndRemoveClearsEverywhere) {
  auto day = date(2021, 5, 10);
  fixture().add(Receber{.fil = 1, .dta = day, .per = 1, .mcx = 5, .par = 1});
  fixture().add(Receber{.fil = 1, .dta = day, .per = 1, .mcx = 5, .par = 2, .guid = 70});
  fixture().add(Receber{.fil = 2, .dta = day, .per = 3, .mcx = 9, .par = 1, .guid = 70});
  fixture().add(Receber{.emp = 2, .fil = 1, .dta = day, .per = 1, .mcx = 5, .par = 1, .guid = 70});

  Query update(connection());
  // Instalment 1 has no guid and takes 81. Instalment 2 already carries 70, so the update matches
  // no row and execute() returns 0, which is how a caller can tell that nothing was written.
  for (int instalment : {1, 2}) {
    update.setSql(receivableGuidUpdateSql());
    update.setInteger("REC_GUID", 81);
    update.setInteger("REC_EMP", 1);
    update.setInteger("REC_FIL", 1);
    // A date-time read from JSON may carry a time of day; the DATE column takes the day.
    update.setDateTime("REC_DTA", DateTime{.year = 2021, .month = 5, .day = 10, .hour = instalment == 1 ? 15 : 0});
    update.setInteger("REC_PER", 1);
    update.setInteger("REC_MCX", 5);
    update.setInteger("REC_PAR", instalment);
    EXPECT_EQ(update.execute(), instalment == 1 ? 1u : 0u);
  }

  Query remove(connection());
  remove.setSql(receivableGuidRemoveSql());
  remove.setInteger("REC_EMP", 1);
  remove.setInteger("REC_GUID", 70);
  // Instalment 2 of branch 1 and the receivable of branch 2. The 81 written above is a different
  // guid and stays.
  EXPECT_EQ(remove.execute(), 2u);

  // The sort fixes the sequence compared below: company 1 branch 1 instalments 1 and 2, company 1
  // branch 2, then company 2.
  auto& rows = open("select REC_EMP, REC_PAR, REC_FIL, REC_GUID from RECEBER order by REC_EMP, REC_FIL, REC_PAR");
  std::vector<std::string> guids;
  // A null guid reads as empty text, so the cleared rows show up as "" in the list.
  for (; !rows.eof(); rows.next()) guids.push_back(rows.field("REC_GUID").asText());
  EXPECT_EQ(guids, (std::vector<std::string>{"81", "", "", "70"}));
}

}  // namespace
}  // namespace korvo::erp_testing
