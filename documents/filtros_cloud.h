#pragma once

#include <string>
#include <string_view>

#include "documents/record_table.h"

namespace korvo::documents {

// The filters sent to the cloud document server; their JSON member names are
// read by that server, so field names and order must stay as they are.

#define KORVO_CLOUD_TSituacao(E) E(stEmAberto) E(stADividir) E(stPagos) E(stTodos)
enum class TSituacao : int { KORVO_CLOUD_TSituacao(KORVO_CLOUD_ENUMERATOR) };

#define KORVO_CLOUD_TTipoData(E) E(tdEmissao) E(tdVencimento) E(tdPagamento)
enum class TTipoData : int { KORVO_CLOUD_TTipoData(KORVO_CLOUD_ENUMERATOR) };

#define KORVO_CLOUD_TLibReceber(F)                                                                    \
  F(INT64, FGuid) F(ENUM, FSituacao, TSituacao) F(ENUM, FTipoData, TTipoData) F(DATETIME, FDataFinal) \
  F(DATETIME, FDataInicial) F(BOOL, FPagamentosDia)

struct TLibReceber {
  KORVO_CLOUD_TLibReceber(KORVO_CLOUD_DECLARE)

  friend bool operator==(const TLibReceber&, const TLibReceber&) = default;
};

#define KORVO_CLOUD_TLibColaborador(F) F(TEXT, FInscricao) F(TEXT, FTipo)

struct TLibColaborador {
  KORVO_CLOUD_TLibColaborador(KORVO_CLOUD_DECLARE)

  friend bool operator==(const TLibColaborador&, const TLibColaborador&) = default;
};

#define KORVO_CLOUD_TLibLanctoCaixaFilial(F) F(INT32, FCount) F(INT32, FMCX_GUID) F(INT32, FFilialOrigem)

struct TLibLanctoCaixaFilial {
  KORVO_CLOUD_TLibLanctoCaixaFilial(KORVO_CLOUD_DECLARE)

  friend bool operator==(const TLibLanctoCaixaFilial&, const TLibLanctoCaixaFilial&) = default;
};

#define KORVO_CLOUD_TLibColaboradorEmpresaOcorrencia(F) F(TEXT, FTipo) F(TEXT, FInscricao) F(INT64, FCodigo)

struct TLibColaboradorEmpresaOcorrencia {
  KORVO_CLOUD_TLibColaboradorEmpresaOcorrencia(KORVO_CLOUD_DECLARE)

  friend bool operator==(const TLibColaboradorEmpresaOcorrencia&, const TLibColaboradorEmpresaOcorrencia&) = default;
};

// The general filter. Its four sub-filters are always present and always
// written as nested objects. FFilial: the caller's branch; FContrato: the
// station's contract.
#define KORVO_CLOUD_TLibFiltrosCloud(F)                                                             \
  F(RECORD, FLibReceber, TLibReceber) F(RECORD, FLibColaborador, TLibColaborador) F(INT32, FFilial) \
  F(TEXT, FContrato) F(RECORD, FLanctoCaixaFilial, TLibLanctoCaixaFilial)                           \
  F(RECORD, FColaboradorEmpresaOcorrencia, TLibColaboradorEmpresaOcorrencia)

struct TLibFiltrosCloud {
  KORVO_CLOUD_TLibFiltrosCloud(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TLibFiltrosCloud FromJsonString(std::string_view json);
  friend bool operator==(const TLibFiltrosCloud&, const TLibFiltrosCloud&) = default;
};

// One branch of the store in the category-balance filter. FFilial: FIL_COD;
// FPeriodoCaixa: the last cash period on the last cash date FDataCaixa;
// FRetornoLista: 0 for one total entry in the answer, 1 for one entry per branch.
#define KORVO_CLOUD_TLibCategoriaFinanceiraSaldo(F) \
  F(INT32, FFilial) F(INT32, FPeriodoCaixa) F(INT32, FRetornoLista) F(DATETIME, FDataCaixa)

struct TLibCategoriaFinanceiraSaldo {
  KORVO_CLOUD_TLibCategoriaFinanceiraSaldo(KORVO_CLOUD_DECLARE)

  friend bool operator==(const TLibCategoriaFinanceiraSaldo&, const TLibCategoriaFinanceiraSaldo&) = default;
};

// The category-balance filter, the one this system sends. Written with its own
// fields first, then those of the general filter; the branch list travels in
// the list object form. FCategoriaDia: the customer's category grace days
// (CTF_DIA).
#define KORVO_CLOUD_TLibFiltrosCategoriaFinanceira(F)        \
  F(TEXT, FInscricao) F(TEXT, FTipo) F(INT32, FCategoriaDia) \
  F(LIST, FCategoriaFinanceiraSaldo, TLibCategoriaFinanceiraSaldo)

struct TLibFiltrosCategoriaFinanceira : TLibFiltrosCloud {
  KORVO_CLOUD_TLibFiltrosCategoriaFinanceira(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TLibFiltrosCategoriaFinanceira FromJsonString(std::string_view json);
  friend bool operator==(const TLibFiltrosCategoriaFinanceira&, const TLibFiltrosCategoriaFinanceira&) = default;
};

}  // namespace korvo::documents
