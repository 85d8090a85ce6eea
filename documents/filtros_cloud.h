#pragma once

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/record_json.h"
#include "documents/record_kinds.h"
#include "platform/date_time.h"

namespace korvo::documents {

// The filters sent to the cloud document server; their JSON member names are
// read by that server, so member names and order must stay as they are.

enum class TSituacao : int { stEmAberto, stADividir, stPagos, stTodos };
BOOST_DESCRIBE_ENUM(TSituacao, stEmAberto, stADividir, stPagos, stTodos)

enum class TTipoData : int { tdEmissao, tdVencimento, tdPagamento };
BOOST_DESCRIBE_ENUM(TTipoData, tdEmissao, tdVencimento, tdPagamento)

struct TLibReceber {
  std::int64_t FGuid = 0;
  TSituacao FSituacao{};
  TTipoData FTipoData{};
  DateTime FDataFinal;
  DateTime FDataInicial;
  bool FPagamentosDia = false;

  friend bool operator==(const TLibReceber&, const TLibReceber&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibReceber, (), (FGuid, FSituacao, FTipoData, FDataFinal, FDataInicial, FPagamentosDia))

struct TLibColaborador {
  std::string FInscricao;
  std::string FTipo;

  friend bool operator==(const TLibColaborador&, const TLibColaborador&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibColaborador, (), (FInscricao, FTipo))

struct TLibLanctoCaixaFilial {
  std::int32_t FCount = 0;
  std::int32_t FMCX_GUID = 0;
  std::int32_t FFilialOrigem = 0;

  friend bool operator==(const TLibLanctoCaixaFilial&, const TLibLanctoCaixaFilial&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibLanctoCaixaFilial, (), (FCount, FMCX_GUID, FFilialOrigem))

struct TLibColaboradorEmpresaOcorrencia {
  std::string FTipo;
  std::string FInscricao;
  std::int64_t FCodigo = 0;

  friend bool operator==(const TLibColaboradorEmpresaOcorrencia&, const TLibColaboradorEmpresaOcorrencia&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibColaboradorEmpresaOcorrencia, (), (FTipo, FInscricao, FCodigo))

// The general filter. Its four sub-filters are always present and always
// written as nested objects. FFilial: the caller's branch; FContrato: the
// station's contract.
struct TLibFiltrosCloud {
  TLibReceber FLibReceber;
  TLibColaborador FLibColaborador;
  std::int32_t FFilial = 0;
  std::string FContrato;
  TLibLanctoCaixaFilial FLanctoCaixaFilial;
  TLibColaboradorEmpresaOcorrencia FColaboradorEmpresaOcorrencia;

  std::string ToJsonString() const { return RecordJson<TLibFiltrosCloud>::write(*this); }
  static TLibFiltrosCloud FromJsonString(std::string_view json) { return RecordJson<TLibFiltrosCloud>::read(json); }
  friend bool operator==(const TLibFiltrosCloud&, const TLibFiltrosCloud&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibFiltrosCloud, (),
                      (FLibReceber, FLibColaborador, FFilial, FContrato, FLanctoCaixaFilial,
                       FColaboradorEmpresaOcorrencia))

// One branch of the store in the category-balance filter. FFilial: FIL_COD;
// FPeriodoCaixa: the last cash period on the last cash date FDataCaixa;
// FRetornoLista: 0 for one total entry in the answer, 1 for one entry per branch.
struct TLibCategoriaFinanceiraSaldo {
  std::int32_t FFilial = 0;
  std::int32_t FPeriodoCaixa = 0;
  std::int32_t FRetornoLista = 0;
  DateTime FDataCaixa;

  friend bool operator==(const TLibCategoriaFinanceiraSaldo&, const TLibCategoriaFinanceiraSaldo&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibCategoriaFinanceiraSaldo, (), (FFilial, FPeriodoCaixa, FRetornoLista, FDataCaixa))

// The category-balance filter, the one this system sends. Written with its own
// members first, then those of the general filter; the branch list travels in
// the list object form. FCategoriaDia: the customer's category grace days
// (CTF_DIA).
struct TLibFiltrosCategoriaFinanceira : TLibFiltrosCloud {
  std::string FInscricao;
  std::string FTipo;
  std::int32_t FCategoriaDia = 0;
  List<TLibCategoriaFinanceiraSaldo> FCategoriaFinanceiraSaldo;

  std::string ToJsonString() const { return RecordJson<TLibFiltrosCategoriaFinanceira>::write(*this); }
  static TLibFiltrosCategoriaFinanceira FromJsonString(std::string_view json) {
    return RecordJson<TLibFiltrosCategoriaFinanceira>::read(json);
  }
  friend bool operator==(const TLibFiltrosCategoriaFinanceira&, const TLibFiltrosCategoriaFinanceira&) = default;
};
BOOST_DESCRIBE_STRUCT(TLibFiltrosCategoriaFinanceira, (TLibFiltrosCloud),
                      (FInscricao, FTipo, FCategoriaDia, FCategoriaFinanceiraSaldo))

}  // namespace korvo::documents
