/*
 * Fills document objects field by field and compares ToJsonString() with the complete expected
 * text. Because the whole string is compared, member order, number format, escaping, the absence
 * of white space and the presence of zero-valued members are all fixed here. The expected texts
 * are raw literals in several pieces that the compiler joins with nothing between them, so each
 * piece must bring its own comma.
 */
#include <gtest/gtest.h>

#include "documents/categoria_financeira_result.h"
#include "documents/categoria_financeira_root.h"
#include "documents/cheque_devolvido_result.h"
#include "documents/receber_update.h"

namespace korvo::documents {
namespace {

// The text of one FCliente element that was never assigned to: zeros, empty strings and an empty
// filial array are all written out, none is left off.
constexpr const char* kZeroCliente =
    R"({"cheque":0,"cOL_INF":"","cOL_TIP":"","consignado":0,"receber":0,"diasVencimento":0,"filial":[],)"
    R"("crediarioVencido":0,"crediarioAVencer":0,"crediarioEmitido":0,"crediarioPago":0,"pagamentoLocal":0})";

TEST(DocumentWrite, RootWithoutCategoriesWritesTheEmptyArray) {
  TCategoriaFinanceiraRootClass root;
  root.FCliente.emplace_back();
  // The std::string around the first piece is needed because a literal and a const char* cannot be
  // joined with +.
  EXPECT_EQ(root.ToJsonString(), std::string(R"({"categoriaFinanceira":[],"cliente":[)") + kZeroCliente + "]}");
  EXPECT_EQ(TCategoriaFinanceiraRootClass{}.ToJsonString(), R"({"categoriaFinanceira":[],"cliente":[]})");
}

TEST(DocumentWrite, FullCategoryAnswerInFieldOrder) {
  TCategoriaFinanceiraRootClass root;
  auto& categoria = root.FCategoriaFinanceira.emplace_back();
  categoria.FCTF_APE = "S";
  categoria.FCTF_COD = 3;
  categoria.FCTF_DIA = 5;
  categoria.FCTF_LIM = Money::parse("1500.5");
  // The slash is expected back as \/, and the raw literal below holds that backslash as a real
  // character.
  categoria.FCTF_NOM = "OURO/VIP";
  auto& customer = root.FCliente.emplace_back();
  customer.FCheque = Money::parse("100");
  customer.FCOL_INF = "123.456.789-00";
  customer.FCOL_TIP = "F";
  customer.FReceber = Money::parse("1234.5");
  customer.FDiasVencimento = -2;
  // The values go in the order cheque, receber, fIL_COD, consignado, so 7 is the branch code and
  // the last zero is consignado.
  customer.FFilial.push_back({Money::parse("0.0001"), Money::parse("-0.75"), 7, Money::parse("0")});
  customer.FCrediarioPago = Money::parse("-3.25");
  EXPECT_EQ(root.ToJsonString(),
            R"({"categoriaFinanceira":[{"cTF_APE":"S","cTF_BCS":"","cTF_CKD":"","cTF_CKL":"","cTF_COD":3,)"
            R"("cTF_DIA":5,"cTF_LCC":"","cTF_LCR":"","cTF_LCVC":"","cTF_LIM":1500.5,"cTF_NOM":"OURO\/VIP",)"
            R"("cTF_PAD":""}],"cliente":[{"cheque":100,"cOL_INF":"123.456.789-00","cOL_TIP":"F","consignado":0,)"
            R"("receber":1234.5,"diasVencimento":-2,"filial":[{"cheque":0.0001,"receber":-0.75,"fIL_COD":7,)"
            R"("consignado":0}],"crediarioVencido":0,"crediarioAVencer":0,"crediarioEmitido":0,"crediarioPago":-3.25,)"
            R"("pagamentoLocal":0}]})");
}

TEST(DocumentWrite, ChequeAnswerAlwaysCarriesAnEmptyErro) {
  TChequeDevolvidoClass cheques;
  cheques.FTipo = "J";
  cheques.FInscricao = "12/0001";
  cheques.FTotalCheques = 12;
  cheques.FChequesDevolvidos = 2;
  EXPECT_EQ(cheques.ToJsonString(),
            R"({"tipo":"J","inscricao":"12\/0001","totalCheques":12,"chequesDevolvidos":2,"erro":""})");
}

// The inputs are UTF-8 bytes. C3 A9 is U+00E9 and becomes one escape; F0 9D 84 9E is U+1D11E,
// which needs two: 1D11E less 10000 is D11E, whose upper ten bits give D834 and lower ten bits
// DD1E.
TEST(DocumentWrite, TextEscapesInsideADocument) {
  TChequeDevolvidoClass cheques;
  cheques.FTipo = "Jos\xC3\xA9\r\n";
  cheques.FInscricao = "\xF0\x9D\x84\x9E";  // musical G clef, above the basic plane
  EXPECT_EQ(cheques.ToJsonString(), R"({"tipo":"Jos\u00E9\r\n","inscricao":"\uD834\uDD1E",)"
                                    R"("totalCheques":0,"chequesDevolvidos":0,"erro":""})");
}

TEST(DocumentWrite, CloudAnswerAndBalanceEntry) {
  TCategoriaFinSaldoRootClass saldo;
  saldo.FDiasVencimento = 30;
  saldo.FCrediarioAVencer = Money::parse("10.25");
  // The order is saldoReceber, saldoCheque, saldoConsignado, filial, so the 4 is the branch.
  saldo.FCategoriaFinanceira.push_back({Money::parse("10.5"), Money::parse("0"), Money::parse("2"), 4});
  saldo.FPagamentoLocal = Money::parse("1");
  EXPECT_EQ(saldo.ToJsonString(),
            R"({"diasVencimento":30,"crediarioVencido":0,"crediarioAVencer":10.25,"crediarioEmitido":0,)"
            R"("crediarioPago":0,"categoriaFinanceira":[{"saldoReceber":10.5,"saldoCheque":0,)"
            R"("saldoConsignado":2,"filial":4}],"pagamentoLocal":1})");
}

TEST(DocumentWrite, UpdatesUseTheListObjectForm) {
  TReceberUpdateArray updates;
  // Unlike the plain arrays above, this list is an object whose listHelper holds the item count:
  // [0] here, [2] after the two additions.
  EXPECT_EQ(updates.ToJsonString(), R"({"items":{"listHelper":[0],"items":[]}})");
  updates.FItems.push_back({1, 2, DateTime{2021, 5, 10}, 99, 3, 4});
  // An element built from {} has the zero date, which is written as 1899-12-30 and not as null or
  // an empty string.
  updates.FItems.push_back({});
  EXPECT_EQ(updates.ToJsonString(),
            R"({"items":{"listHelper":[2],"items":[{"rEC_MCX":1,"rEC_FIL":2,"rEC_DTA":"2021-05-10T00:00:00.000Z",)"
            R"("rEC_GUID":99,"rEC_PAR":3,"rEC_PER":4},{"rEC_MCX":0,"rEC_FIL":0,)"
            R"("rEC_DTA":"1899-12-30T00:00:00.000Z","rEC_GUID":0,"rEC_PAR":0,"rEC_PER":0}]}})");
}

}  // namespace
}  // namespace korvo::documents
