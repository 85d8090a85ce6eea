// The pure steps of the balance methods: filters from the ERP branch rows and
// the merge of ERP and cloud figures into the answer.
#include "servermethods/saldo_documentos.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/calendar_date.h"

namespace korvo {
namespace {

Money money(std::string_view text) { return Money::parse(text); }

using korvo::testing::date;

// The branch comes first here but last in the cloud entry's own field order; cheque and consigned
// amounts default to zero so a case names just the figures it is about.
documents::TCategoriaFinanceiraSaldoClass entrada(int filial, std::string_view receber, std::string_view cheque = "0",
                                                  std::string_view consignado = "0") {
  return {money(receber), money(cheque), money(consignado), filial};
}

TEST(MontarFiltro, OneEntryPerBranchTheFirstGraceDaysAndTheLargestOverdue) {
  // The third column is the cash period, the fourth the category's grace days and the last the
  // overdue days. Grace days and overdue are per customer, so they leave the rows and appear once
  // in the result.
  const std::vector<erp::FilialDoFiltroRow> filiais = {
      {1, date(2024, 3, 1), 2, 5, 10},
      {2, date(2000, 1, 1), 0, 5, 3},
      {4, date(2024, 2, 9), 1, 5, 0},
  };
  const auto result = montarFiltro(filiais, "F", "123'4", "7", "CONTRATO", 1);
  // The largest of 10, 3 and 0.
  EXPECT_EQ(result.diasVencimentoMatriz, 10);
  const auto& filter = result.filter;
  EXPECT_EQ(filter.FContrato, "CONTRATO");
  EXPECT_EQ(filter.FTipo, "F");
  // The quote passes through as it came; the filter holds plain text, with no SQL escaping.
  EXPECT_EQ(filter.FInscricao, "123'4");
  EXPECT_EQ(filter.FFilial, 7);
  EXPECT_EQ(filter.FCategoriaDia, 5);
  ASSERT_EQ(filter.FCategoriaFinanceiraSaldo.size(), 3U);
  // Row 2 keeps its branch, cash date and cash period; the 1 in FRetornoLista is montarFiltro's
  // last argument, which the third entry below carries too.
  EXPECT_EQ(filter.FCategoriaFinanceiraSaldo[1],
            (documents::TLibCategoriaFinanceiraSaldo{
                .FFilial = 2, .FPeriodoCaixa = 0, .FRetornoLista = 1, .FDataCaixa = date(2000, 1, 1)}));
  EXPECT_EQ(filter.FCategoriaFinanceiraSaldo[2].FRetornoLista, 1);

  // Without branch rows there is nothing to take the days from, so both fall back to 0, while the
  // caller's branch is still parsed and may be negative.
  const auto semFiliais = montarFiltro({}, "F", "1", "-3", "C", 0);
  EXPECT_EQ(semFiliais.diasVencimentoMatriz, 0);
  EXPECT_EQ(semFiliais.filter.FCategoriaDia, 0);
  EXPECT_EQ(semFiliais.filter.FFilial, -3);
  EXPECT_TRUE(semFiliais.filter.FCategoriaFinanceiraSaldo.empty());
}

TEST(MontarFiltro, AFilialThatIsNotADecimalIntegerFails) {
  // Blanks, a doubled sign, hexadecimal and decimals are all refused, and 2147483648 is one more
  // than a signed 32-bit integer holds.
  for (const char* filial : {"", "1a", "abc", " 1", "1 ", "1.0", "0x1", "++1", "2147483648"}) {
    try {
      montarFiltro({}, "F", "1", filial, "C", 0);
      // Reached only when nothing was thrown; ADD_FAILURE records it and lets the loop try the
      // remaining texts.
      ADD_FAILURE() << "accepted '" << filial << "'";
    } catch (const Error& error) {
      // The message quotes the argument untouched, blanks included.
      EXPECT_EQ(std::string(error.what()), "'" + std::string(filial) + "' is not a valid integer value");
    }
  }
  // One leading plus sign and leading zeros are accepted.
  EXPECT_EQ(callerBranch("+12"), 12);
  EXPECT_EQ(callerBranch("007"), 7);
}

TEST(FiltroCrediario, BranchesWithTheirCashDayAndNothingElse) {
  const auto filter = instalmentFilter({{1, date(2024, 3, 1), 2}, {3, date(2000, 1, 1), 0}}, "C1", "J", "12/0001");
  // Unlike montarFiltro, this filter takes no caller branch, grace days or list flag, so those
  // fields stay 0.
  EXPECT_EQ(filter.FFilial, 0);
  EXPECT_EQ(filter.FContrato, "C1");
  EXPECT_EQ(filter.FTipo, "J");
  EXPECT_EQ(filter.FInscricao, "12/0001");
  EXPECT_EQ(filter.FCategoriaDia, 0);
  ASSERT_EQ(filter.FCategoriaFinanceiraSaldo.size(), 2U);
  EXPECT_EQ(filter.FCategoriaFinanceiraSaldo[0],
            (documents::TLibCategoriaFinanceiraSaldo{
                .FFilial = 1, .FPeriodoCaixa = 2, .FRetornoLista = 0, .FDataCaixa = date(2024, 3, 1)}));
}

TEST(DocumentoSaldoCategoria, ExactSumsOfTheFirstCloudEntryAndTheLargerOverdue) {
  erp::SaldoCategoriaRow local;
  local.categoria = {3, "", "OURO", "S", money("1500.5"), "N", 5, "N", "N", "N", "N", "N"};
  local.receber = money("150.25");
  local.consignado = money("24.69");
  documents::TCategoriaFinSaldoRootClass cloudPart;
  cloudPart.FDiasVencimento = 3;
  // Only the first entry may count: 150.25 + 49.75 gives 200 and 24.69 + 0.31 gives 25. The 1000s
  // in the second would show up at once in the sums.
  cloudPart.FCategoriaFinanceira = {entrada(0, "49.75", "0", "0.31"), entrada(0, "1000", "1000", "1000")};

  // The ERP's 10 overdue days beat the cloud's 3; the larger is taken, not the sum.
  auto documento = categoryBalanceDocument(local, cloudPart, 10, "F", "123");
  EXPECT_EQ(documento.ToJsonString(),
            R"({"categoriaFinanceira":[{"cTF_APE":"","cTF_BCS":"N","cTF_CKD":"N","cTF_CKL":"S","cTF_COD":3,)"
            R"("cTF_DIA":5,"cTF_LCC":"N","cTF_LCR":"N","cTF_LCVC":"N","cTF_LIM":1500.5,"cTF_NOM":"OURO",)"
            R"("cTF_PAD":"N"}],"cliente":[{"cheque":0,"cOL_INF":"123","cOL_TIP":"F","consignado":25,)"
            R"("receber":200,"diasVencimento":10,"filial":[],"crediarioVencido":0,"crediarioAVencer":0,)"
            R"("crediarioEmitido":0,"crediarioPago":0,"pagamentoLocal":0}]})");

  // Now the cloud side is larger, 12 against 10.
  cloudPart.FDiasVencimento = 12;
  EXPECT_EQ(categoryBalanceDocument(local, cloudPart, 10, "F", "123").FCliente[0].FDiasVencimento, 12);

  // A customer the ERP does not hold: the cloud amounts alone.
  documento = categoryBalanceDocument({}, cloudPart, 0, "F", "999");
  // The category list still holds one element, with default values, rather than being empty.
  EXPECT_EQ(documento.FCategoriaFinanceira.at(0), documents::TCategoriaFinanceiraClass{});
  EXPECT_EQ(documento.FCliente.at(0).FReceber, money("49.75"));
  EXPECT_EQ(documento.FCliente.at(0).FCOL_INF, "999");

  // A cloud answer without entries is an error, not a zero balance.
  cloudPart.FCategoriaFinanceira.clear();
  EXPECT_THROW(categoryBalanceDocument(local, cloudPart, 10, "F", "123"), Error);
}

TEST(DocumentoSaldoFilial, ErpBranchesWithTheirCloudShareThenTheCloudOnlyBranches) {
  const std::vector<erp::SaldoFilialRow> filiais = {{1, money("100"), money("10"), money("0")},
                                                    {2, money("50"), money("0"), money("1.5")}};
  documents::TCategoriaFinSaldoRootClass cloudPart;
  cloudPart.FDiasVencimento = 7;
  cloudPart.FCrediarioVencido = money("1.1");
  cloudPart.FCrediarioAVencer = money("2.2");
  cloudPart.FCrediarioEmitido = money("3.3");
  cloudPart.FCrediarioPago = money("4.4");
  cloudPart.FPagamentoLocal = money("5.55");
  // Branch 2 has an ERP row, branch 3 does not. The 999 is replaced by the later 25, not added to
  // it.
  cloudPart.FCategoriaFinanceira = {entrada(2, "999"), entrada(3, "40", "0.0001"), entrada(2, "25", "0", "0.1")};
  erp::CrediarioCategoriaRow categoria;
  categoria.categoria.cod = 2;
  categoria.vencido = money("10");
  categoria.aVencer = money("20");
  categoria.emitidos = money("30");
  categoria.pagos = money("40");

  // The cloud answer goes in twice: reduced to amounts per branch, and whole for its overdue days
  // and instalment totals.
  const auto documento =
      branchBalanceDocument(filiais, categoria, branchAmountsOf(cloudPart), cloudPart, 4, "F", "123");
  ASSERT_EQ(documento.FCliente.size(), 1U);
  const auto& customer = documento.FCliente[0];
  ASSERT_EQ(customer.FFilial.size(), 3U);
  // Branch 2 named twice by the cloud: the later entry counts.
  EXPECT_EQ(customer.FFilial[0], (documents::TFilialClass{money("10"), money("100"), 1, money("0")}));
  // 50 + 25 receivable and 1.5 + 0.1 consigned.
  EXPECT_EQ(customer.FFilial[1], (documents::TFilialClass{money("0"), money("75"), 2, money("1.6")}));
  EXPECT_EQ(customer.FFilial[2], (documents::TFilialClass{money("0.0001"), money("40"), 3, money("0")}));
  // Customer totals add up the merged branches: 100 + 75 + 40.
  EXPECT_EQ(customer.FReceber, money("215"));
  EXPECT_EQ(customer.FCheque, money("10.0001"));
  EXPECT_EQ(customer.FConsignado, money("1.6"));
  EXPECT_EQ(customer.FDiasVencimento, 7);
  // Each instalment total is ERP plus cloud, here 10 + 1.1.
  EXPECT_EQ(customer.FCrediarioVencido, money("11.1"));
  EXPECT_EQ(customer.FCrediarioAVencer, money("22.2"));
  EXPECT_EQ(customer.FCrediarioEmitido, money("33.3"));
  EXPECT_EQ(customer.FCrediarioPago, money("44.4"));
  EXPECT_EQ(customer.FPagamentoLocal, money("5.55"));
  EXPECT_EQ(documento.FCategoriaFinanceira.at(0).FCTF_COD, 2);

  // Even with no data the document keeps one customer entry, with no branches and zero totals.
  const auto vazio = branchBalanceDocument({}, {}, {}, documents::TCategoriaFinSaldoRootClass{}, 0, "F", "1");
  EXPECT_TRUE(vazio.FCliente.at(0).FFilial.empty());
  EXPECT_EQ(vazio.FCliente.at(0).FReceber, Money());
}

TEST(DocumentoSaldoFilial, EveryMoneyAmountComesBackFromTheMapUnchanged) {
  // Amounts pass through a double, which can't hold most decimal fractions exactly, so
  // moneyFromMap has to land on the same unit count again. The 16-digit values come close to the
  // precision a double offers.
  for (const std::int64_t unidades : {0LL, 1LL, -1LL, 5LL, 497500LL, 1234567890123LL, 1234567890123456LL,
                                      -1234567890123456LL, 999999999999999LL, 3LL, 15LL, 25LL}) {
    const auto valor = Money::fromUnits(unidades);
    EXPECT_EQ(moneyFromMap(valor.toDouble()), valor) << unidades;
  }
  // Far beyond a 64-bit count of units, so it must throw instead of overflowing.
  EXPECT_THROW(moneyFromMap(1e300), Error);
}

TEST(DocumentoSaldoCrediario, LocalBalancePlusTheFirstCloudEntry) {
  documents::TCategoriaFinSaldoRootClass cloudPart;
  // Of all these cloud figures only the first entry's 30 is used: 150.25 + 30 gives 180.25. Its
  // cheque 7 and consigned 8, the second entry and the 9 paid must leave no trace in the answer.
  cloudPart.FCategoriaFinanceira = {entrada(0, "30", "7", "8"), entrada(0, "1000")};
  cloudPart.FCrediarioPago = money("9");
  EXPECT_EQ(creditBalanceDocument(money("150.25"), cloudPart, "F", "123").ToJsonString(),
            R"({"categoriaFinanceira":[],"cliente":[{"cheque":0,"cOL_INF":"123","cOL_TIP":"F","consignado":0,)"
            R"("receber":180.25,"diasVencimento":0,"filial":[],"crediarioVencido":0,"crediarioAVencer":0,)"
            R"("crediarioEmitido":0,"crediarioPago":0,"pagamentoLocal":0}]})");
  // As with the category balance, a missing first entry throws.
  cloudPart.FCategoriaFinanceira.clear();
  EXPECT_THROW(creditBalanceDocument(money("1"), cloudPart, "F", "123"), Error);
}

}  // namespace
}  // namespace korvo
