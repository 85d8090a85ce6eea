/*
 * Describes the filter structs as constant tables of JSON names and members, which the shared
 * record writer and reader walk to turn a filter into text and back. Small layouts are built
 * first, because the filters refer to them for their nested objects and list entries. A field
 * added to a struct is neither written nor read until it also gets a row in its table, and the
 * order of the rows is part of the format.
 */
#include "cloud/filtros_cloud.h"

#include <array>

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

// The names stand in the order of TSituacao's enumerators, from stEmAberto as 0 to stTodos as 3; a
// change to the enum has to be made here as well.
constexpr std::string_view kSituacaoNames[] = {"stEmAberto", "stADividir", "stPagos", "stTodos"};
constexpr EnumLayout kSituacao = enumLayout<TSituacao>(kSituacaoNames);
constexpr std::string_view kTipoDataNames[] = {"tdEmissao", "tdVencimento", "tdPagamento"};
constexpr EnumLayout kTipoData = enumLayout<TTipoData>(kTipoDataNames);

using Receber = TLibReceber;
constexpr FieldLayout kReceberFields[] = {
    field<Receber, &Receber::FGuid>("FGuid"),
    enumField<Receber, &Receber::FSituacao>("FSituacao", kSituacao),
    enumField<Receber, &Receber::FTipoData>("FTipoData", kTipoData),
    field<Receber, &Receber::FDataFinal>("FDataFinal"),
    field<Receber, &Receber::FDataInicial>("FDataInicial"),
    field<Receber, &Receber::FPagamentosDia>("FPagamentosDia"),
};
constexpr RecordLayout kReceber = recordLayout<Receber>(kReceberFields);

using Colaborador = TLibColaborador;
// The category filter and the occurrence also have FInscricao and FTipo; the nested objects keep
// these same-named members apart.
constexpr FieldLayout kColaboradorFields[] = {
    field<Colaborador, &Colaborador::FInscricao>("FInscricao"),
    field<Colaborador, &Colaborador::FTipo>("FTipo"),
};
constexpr RecordLayout kColaborador = recordLayout<Colaborador>(kColaboradorFields);

using Lancto = TLibLanctoCaixaFilial;
constexpr FieldLayout kLanctoFields[] = {
    field<Lancto, &Lancto::FCount>("FCount"),
    field<Lancto, &Lancto::FMCX_GUID>("FMCX_GUID"),
    field<Lancto, &Lancto::FFilialOrigem>("FFilialOrigem"),
};
constexpr RecordLayout kLancto = recordLayout<Lancto>(kLanctoFields);

using Ocorrencia = TLibColaboradorEmpresaOcorrencia;
constexpr FieldLayout kOcorrenciaFields[] = {
    field<Ocorrencia, &Ocorrencia::FTipo>("FTipo"),
    field<Ocorrencia, &Ocorrencia::FInscricao>("FInscricao"),
    field<Ocorrencia, &Ocorrencia::FCodigo>("FCodigo"),
};
constexpr RecordLayout kOcorrencia = recordLayout<Ocorrencia>(kOcorrenciaFields);

// The general filter's fields, reached through any filter that derives from it.
template <class Filter>
constexpr std::array<FieldLayout, 6> filtrosCloudFields() {
  // The reader receives the record as a bare void pointer, so each row has to be made for the full
  // type that is passed in. That is why the derived filter builds its own copy of these rows and
  // does not reuse kFiltrosCloudFields.
  return {{
      recordField<Filter, &Filter::FLibReceber>("FLibReceber", kReceber),
      recordField<Filter, &Filter::FLibColaborador>("FLibColaborador", kColaborador),
      field<Filter, &Filter::FFilial>("FFilial"),
      field<Filter, &Filter::FContrato>("FContrato"),
      recordField<Filter, &Filter::FLanctoCaixaFilial>("FLanctoCaixaFilial", kLancto),
      recordField<Filter, &Filter::FColaboradorEmpresaOcorrencia>("FColaboradorEmpresaOcorrencia", kOcorrencia),
  }};
}

constexpr auto kFiltrosCloudFields = filtrosCloudFields<TLibFiltrosCloud>();
constexpr RecordLayout kFiltrosCloud = recordLayout<TLibFiltrosCloud>(kFiltrosCloudFields);

using Saldo = TLibCategoriaFinanceiraSaldo;
constexpr FieldLayout kSaldoFields[] = {
    field<Saldo, &Saldo::FFilial>("FFilial"),
    field<Saldo, &Saldo::FPeriodoCaixa>("FPeriodoCaixa"),
    field<Saldo, &Saldo::FRetornoLista>("FRetornoLista"),
    field<Saldo, &Saldo::FDataCaixa>("FDataCaixa"),
};
constexpr RecordLayout kSaldo = recordLayout<Saldo>(kSaldoFields);

// A derived filter's own fields come first, then the general filter's.
using Categoria = TLibFiltrosCategoriaFinanceira;
// The lambda joins both lists while compiling, and the size follows from them: 4 own rows take
// places 0 to 3 and the 6 general rows take 4 to 9, so FLibReceber lands at 4. A row added to
// either list needs no other change here.
constexpr auto kCategoriaFields = [] {
  const std::array<FieldLayout, 4> own = {{
      field<Categoria, &Categoria::FInscricao>("FInscricao"),
      field<Categoria, &Categoria::FTipo>("FTipo"),
      field<Categoria, &Categoria::FCategoriaDia>("FCategoriaDia"),
      listField<Categoria, &Categoria::FCategoriaFinanceiraSaldo>("FCategoriaFinanceiraSaldo", kSaldo),
  }};
  const auto inherited = filtrosCloudFields<Categoria>();
  std::array<FieldLayout, own.size() + inherited.size()> all{};
  for (std::size_t i = 0; i < own.size(); ++i) all[i] = own[i];
  for (std::size_t i = 0; i < inherited.size(); ++i) all[own.size() + i] = inherited[i];
  return all;
}();
constexpr RecordLayout kCategoria = recordLayout<Categoria>(kCategoriaFields);

}  // namespace

// Not virtual: called through a TLibFiltrosCloud reference, it writes just the general fields,
// even when the object is a category filter. Call it on the derived type to get the branch list as
// well.
std::string TLibFiltrosCloud::ToJsonString() const { return recordToJson(kFiltrosCloud, *this); }
TLibFiltrosCloud TLibFiltrosCloud::FromJsonString(std::string_view json) {
  return recordFromJson<TLibFiltrosCloud>(json, kFiltrosCloud);
}

std::string TLibFiltrosCategoriaFinanceira::ToJsonString() const { return recordToJson(kCategoria, *this); }
TLibFiltrosCategoriaFinanceira TLibFiltrosCategoriaFinanceira::FromJsonString(std::string_view json) {
  // Reading starts from a fresh record, so members missing from an object keep their zero values.
  // A null branch list makes the read fail, unlike a null in the other fields.
  return recordFromJson<Categoria>(json, kCategoria);
}

}  // namespace korvo::cloud
