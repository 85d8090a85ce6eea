#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace korvo::cloud {

// The filters sent to the cloud document server; their JSON member names are
// read by that server, so field names and order must stay as they are.

enum class TSituacao : int { stEmAberto, stADividir, stPagos, stTodos };
enum class TTipoData : int { tdEmissao, tdVencimento, tdPagamento };

struct TLibReceber {
  std::int64_t FGuid = 0;
  TSituacao FSituacao = TSituacao::stEmAberto;
  TTipoData FTipoData = TTipoData::tdEmissao;
  DateTime FDataFinal;
  DateTime FDataInicial;
  bool FPagamentosDia = false;

  friend bool operator==(const TLibReceber&, const TLibReceber&) = default;
};

struct TLibColaborador {
  std::string FInscricao;
  std::string FTipo;

  friend bool operator==(const TLibColaborador&, const TLibColaborador&) = default;
};

struct TLibLanctoCaixaFilial {
  std::int32_t FCount = 0;
  std::int32_t FMCX_GUID = 0;
  std::int32_t FFilialOrigem = 0;

  friend bool operator==(const TLibLanctoCaixaFilial&, const TLibLanctoCaixaFilial&) = default;
};

struct TLibColaboradorEmpresaOcorrencia {
  std::string FTipo;
  std::string FInscricao;
  std::int64_t FCodigo = 0;

  friend bool operator==(const TLibColaboradorEmpresaOcorrencia&, const TLibColaboradorEmpresaOcorrencia&) = default;
};

// The general filter. Its four sub-filters are always present and always
// written as nested objects.
struct TLibFiltrosCloud {
  TLibReceber FLibReceber;
  TLibColaborador FLibColaborador;
  std::int32_t FFilial = 0;  // the caller's branch
  std::string FContrato;     // the station's contract
  TLibLanctoCaixaFilial FLanctoCaixaFilial;
  TLibColaboradorEmpresaOcorrencia FColaboradorEmpresaOcorrencia;

  std::string ToJsonString() const;
  static TLibFiltrosCloud FromJsonString(std::string_view json);
  friend bool operator==(const TLibFiltrosCloud&, const TLibFiltrosCloud&) = default;
};

// One branch of the store in the category-balance filter.
struct TLibCategoriaFinanceiraSaldo {
  std::int32_t FFilial = 0;        // FIL_COD
  std::int32_t FPeriodoCaixa = 0;  // last cash period on the last cash date
  std::int32_t FRetornoLista = 0;  // 0: one total entry in the answer; 1: one entry per branch
  DateTime FDataCaixa;             // last cash date

  friend bool operator==(const TLibCategoriaFinanceiraSaldo&, const TLibCategoriaFinanceiraSaldo&) = default;
};

// The category-balance filter, the one this system sends. Written with its own
// fields first, then those of the general filter; the branch list travels in
// the list object form.
struct TLibFiltrosCategoriaFinanceira : TLibFiltrosCloud {
  std::string FInscricao;
  std::string FTipo;
  std::int32_t FCategoriaDia = 0;  // the customer's category grace days (CTF_DIA)
  std::vector<TLibCategoriaFinanceiraSaldo> FCategoriaFinanceiraSaldo;

  std::string ToJsonString() const;
  static TLibFiltrosCategoriaFinanceira FromJsonString(std::string_view json);
  friend bool operator==(const TLibFiltrosCategoriaFinanceira&, const TLibFiltrosCategoriaFinanceira&) = default;
};

}  // namespace korvo::cloud
