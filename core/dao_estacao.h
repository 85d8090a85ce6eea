#pragma once

#include <string>
#include <vector>

#include "core/model_estacao.h"
#include "platform/sqlite_query.h"

namespace korvo::core {
class TFrmDM;
}

namespace korvo::core {

// SQL of table ESTACAO, on the shared query of the data module `dm` (which
// outlives the object). Reads pass their errors to the caller; the write
// drops its errors. The lists belong to the caller.
class TDAOEstacao {
 public:
  explicit TDAOEstacao(TFrmDM& dm) : dm_(dm) {}

  int totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma);
  // Stations with SITUACAO "A", PLATAFORMA descending.
  std::vector<TModelEstacao> listagemAtivas();
  // The same, read through `query` on a connection of the caller's own (the
  // installation check reads without the data module); takes no lock.
  static std::vector<TModelEstacao> listagemAtivas(platform::SqliteQuery& query);
  std::vector<TModelEstacao> listagem();
  void inativarEstacao(const TModelEstacao& model);

 private:
  TFrmDM& dm_;
};

}  // namespace korvo::core
