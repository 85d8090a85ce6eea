#pragma once

#include <string>
#include <vector>

#include "core/model_estacao.h"

namespace korvo::core {

class TFrmDM;

// What callers use for stations, on the data module `dm` (which outlives the object).
class TControllerEstacao {
 public:
  explicit TControllerEstacao(TFrmDM& dm) : dm_(dm) {}

  int totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma);
  std::vector<TModelEstacao> listagemAtivas();
  std::vector<TModelEstacao> listagem();
  void inativarEstacao(const TModelEstacao& model);

 private:
  TFrmDM& dm_;
};

}  // namespace korvo::core
