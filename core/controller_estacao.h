#pragma once

#include <string>
#include <vector>

#include "core/model_estacao.h"

namespace korvo::core {

// What callers use for stations.
class TControllerEstacao {
 public:
  static int totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma);
  static std::vector<TModelEstacao> listagemAtivas();
  static std::vector<TModelEstacao> listagem();
  static void inativarEstacao(const TModelEstacao& model);
};

}  // namespace korvo::core
