#include "core/controller_estacao.h"

#include "core/dao_estacao.h"

namespace korvo::core {

int TControllerEstacao::totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma) {
  return TDAOEstacao::totalRegistroPorID(Contrato, Filial, Plataforma);
}

std::vector<TModelEstacao> TControllerEstacao::listagemAtivas() { return TDAOEstacao::listagemAtivas(); }

std::vector<TModelEstacao> TControllerEstacao::listagem() { return TDAOEstacao::listagem(); }

void TControllerEstacao::inativarEstacao(const TModelEstacao& model) { TDAOEstacao::inativarEstacao(model); }

}  // namespace korvo::core
