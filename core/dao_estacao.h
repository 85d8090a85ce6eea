#pragma once

#include <string>
#include <vector>

#include "core/model_estacao.h"

namespace korvo::core {

// SQL of table ESTACAO, on the data module's shared query. Reads pass their
// errors to the caller; the write drops its errors. The lists belong to the caller.
class TDAOEstacao {
 public:
  static int totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma);
  // Stations with SITUACAO "A", PLATAFORMA descending.
  static std::vector<TModelEstacao> listagemAtivas();
  static std::vector<TModelEstacao> listagem();
  static void inativarEstacao(const TModelEstacao& model);
};

}  // namespace korvo::core
