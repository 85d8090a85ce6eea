/*
 * Checks the JSON of the two filter types, where TLibFiltrosCategoriaFinanceira extends
 * TLibFiltrosCloud. The derived type writes its own four members first and the inherited ones
 * after them. Most tests compare text, whole or in part, and the last one reads the text back and
 * compares objects.
 */
#include "documents/filtros_cloud.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::documents {
namespace {

// Ends with a comma because filial always follows it in the expected texts. Both date members hold
// the zero date, and the enumerations are written by name, not as numbers.
constexpr const char* kZeroSubFilters =
    R"("libReceber":{"guid":0,"situacao":"stEmAberto","tipoData":"tdEmissao",)"
    R"("dataFinal":"1899-12-30T00:00:00.000Z","dataInicial":"1899-12-30T00:00:00.000Z","pagamentosDia":false},)"
    R"("libColaborador":{"inscricao":"","tipo":""},)";

// Closes the inherited part, so it has no trailing comma and the tests add the final brace
// themselves.
constexpr const char* kZeroOccurrenceFilters =
    R"("lanctoCaixaFilial":{"count":0,"mCX_GUID":0,"filialOrigem":0},)"
    R"("colaboradorEmpresaOcorrencia":{"tipo":"","inscricao":"","codigo":0})";

TEST(FiltrosCloud, ZeroFilterWritesEverySubFilter) {
  EXPECT_EQ(TLibFiltrosCloud{}.ToJsonString(),
            std::string("{") + kZeroSubFilters + R"("filial":0,"contrato":"",)" + kZeroOccurrenceFilters + "}");
  EXPECT_EQ(TLibFiltrosCategoriaFinanceira{}.ToJsonString(),
            std::string(R"({"inscricao":"","tipo":"","categoriaDia":0,)"
                        R"("categoriaFinanceiraSaldo":{"listHelper":[0],"items":[]},)") +
                kZeroSubFilters + R"("filial":0,"contrato":"",)" + kZeroOccurrenceFilters + "}");
}

TEST(FiltrosCloud, CategoryBalanceFilterAsSentByTheBranchBreakdown) {
  TLibFiltrosCategoriaFinanceira filter;
  // The order of these assignments has no effect on the text: FContrato is set first, yet contrato
  // is expected after categoriaFinanceiraSaldo, libReceber, libColaborador and filial.
  filter.FContrato = "C-0042";
  filter.FTipo = "F";
  filter.FInscricao = "123/456";
  filter.FFilial = 2;
  filter.FCategoriaDia = 5;
  // The values are filial, periodoCaixa, retornoLista and dataCaixa. With three entries added,
  // listHelper must read [3].
  filter.FCategoriaFinanceiraSaldo.push_back({1, 3, 1, DateTime{2023, 12, 14}});
  filter.FCategoriaFinanceiraSaldo.push_back({2, 1, 1, DateTime{2023, 12, 13, 18, 30}});
  filter.FCategoriaFinanceiraSaldo.push_back({3, 0, 1, DateTime{2000, 1, 1}});  // a branch without cash records
  EXPECT_EQ(filter.ToJsonString(),
            R"({"inscricao":"123\/456","tipo":"F","categoriaDia":5,"categoriaFinanceiraSaldo":{"listHelper":[3],)"
            R"("items":[{"filial":1,"periodoCaixa":3,"retornoLista":1,"dataCaixa":"2023-12-14T00:00:00.000Z"},)"
            R"({"filial":2,"periodoCaixa":1,"retornoLista":1,"dataCaixa":"2023-12-13T18:30:00.000Z"},)"
            R"({"filial":3,"periodoCaixa":0,"retornoLista":1,"dataCaixa":"2000-01-01T00:00:00.000Z"}]},)"
            R"("libReceber":{"guid":0,"situacao":"stEmAberto","tipoData":"tdEmissao",)"
            R"("dataFinal":"1899-12-30T00:00:00.000Z","dataInicial":"1899-12-30T00:00:00.000Z","pagamentosDia":false},)"
            R"("libColaborador":{"inscricao":"","tipo":""},"filial":2,"contrato":"C-0042",)"
            R"("lanctoCaixaFilial":{"count":0,"mCX_GUID":0,"filialOrigem":0},)"
            R"("colaboradorEmpresaOcorrencia":{"tipo":"","inscricao":"","codigo":0}})");
}

TEST(FiltrosCloud, SubFiltersWriteEveryKind) {
  TLibFiltrosCloud filter;
  // The order is guid, situacao, tipoData, dataFinal, dataInicial, pagamentosDia, so the later
  // date comes first. The guid is beyond 32 bits, and the end date is a leap day at the last
  // millisecond, so a narrowed integer or a dropped time part would show.
  filter.FLibReceber = {-9'000'000'000,         TSituacao::stTodos,
                        TTipoData::tdPagamento, DateTime{2024, 2, 29, 23, 59, 59, 999},
                        DateTime{2024, 1, 1},   true};
  filter.FColaboradorEmpresaOcorrencia.FCodigo = 9'000'000'000;
  const auto json = filter.ToJsonString();
  // Only the fragment of interest is searched for, and the full text is printed on failure because
  // find() alone would tell nothing.
  EXPECT_NE(json.find(R"("libReceber":{"guid":-9000000000,"situacao":"stTodos","tipoData":"tdPagamento",)"
                      R"("dataFinal":"2024-02-29T23:59:59.999Z","dataInicial":"2024-01-01T00:00:00.000Z",)"
                      R"("pagamentosDia":true})"),
            std::string::npos)
      << json;
  // The closing brace in the pattern makes sure that no digit or member follows the number.
  EXPECT_NE(json.find(R"("codigo":9000000000})"), std::string::npos) << json;
}

TEST(FiltrosCloud, RoundTrip) {
  TLibFiltrosCategoriaFinanceira filter;
  filter.FInscricao = "a/b";
  // These values differ from the defaults stEmAberto, tdEmissao and false, so a member lost on the
  // way out or back would make the comparison fail.
  filter.FLibReceber.FSituacao = TSituacao::stADividir;
  filter.FLibReceber.FTipoData = TTipoData::tdVencimento;
  filter.FLibReceber.FPagamentosDia = true;
  // The smallest 64-bit value has no positive counterpart, so reading the digits first and
  // negating afterwards would overflow.
  filter.FLibReceber.FGuid = INT64_MIN;
  filter.FLanctoCaixaFilial = {1, 2, 3};
  filter.FCategoriaFinanceiraSaldo.push_back({4, 5, 0, DateTime{2000, 1, 1}});
  EXPECT_EQ(TLibFiltrosCategoriaFinanceira::FromJsonString(filter.ToJsonString()), filter);
  // Through the base reference both sides are compared as TLibFiltrosCloud, which checks the
  // shared members with the base type's own reader call.
  const TLibFiltrosCloud& base = filter;
  EXPECT_EQ(TLibFiltrosCloud::FromJsonString(base.ToJsonString()), base);
}

}  // namespace
}  // namespace korvo::documents
