#pragma once

#include <string>
#include <vector>

#include "core/model_estacao.h"
#include "platform/sqlite_query.h"

namespace korvo::core {

// SQL of table ESTACAO, on the data module's shared query. Reads pass their
// errors to the caller; the write drops its errors. The lists belong to the caller.
class TDAOEstacao {
 public:
  static int totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma);
  // Stations with SITUACAO "A", PLATAFORMA descending.
  static std::vector<TModelEstacao> listagemAtivas();
  // The same, read through `query` on a connection of the caller's own (the
  // installation check reads without the data module); takes no lock.
  static std::vector<TModelEstacao> listagemAtivas(platform::SqliteQuery& query);
  static std::vector<TModelEstacao> listagem();
  static void inativarEstacao(const TModelEstacao& model);
};

}  // namespace korvo::core
