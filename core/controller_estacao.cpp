/*
 * Passes each station request to a TDAOEstacao made for that call on the shared data module,
 * adding no rule and keeping no state of its own.
 */
#include "core/controller_estacao.h"

#include "core/dao_estacao.h"

namespace korvo::core {

int TControllerEstacao::totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma) {
  return TDAOEstacao(dm_).totalRegistroPorID(Contrato, Filial, Plataforma);
}

std::vector<TModelEstacao> TControllerEstacao::listagemAtivas() { return TDAOEstacao(dm_).listagemAtivas(); }

std::vector<TModelEstacao> TControllerEstacao::listagem() { return TDAOEstacao(dm_).listagem(); }

void TControllerEstacao::inativarEstacao(const TModelEstacao& model) { TDAOEstacao(dm_).inativarEstacao(model); }

}  // namespace korvo::core
