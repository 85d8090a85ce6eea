/*
 * Delegates the database update to a TDAOVersao made for the call.
 */
#include "core/controller_versao_sistema.h"

#include "core/dao_versao_sistema.h"

namespace korvo::core {

void TControllerVersaoSistema::AtualizarBancoDados() { TDAOVersao(dm_).atualizarBancoDados(); }

}  // namespace korvo::core
