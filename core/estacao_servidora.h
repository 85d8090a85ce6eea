#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "core/model_estacao.h"

namespace korvo::core {

// A serving station: the web-service flag is on and the branch is 1. The
// service host starts the remote-method server for one, and the remote
// methods work for every one of them.
bool isEstacaoServidora(const TModelEstacao& estacao);

// Runs `acao` for every serving station of `estacoes`, in list order. An
// error of `acao` leaves at once.
void paraCadaEstacaoServidora(const std::vector<TModelEstacao>& estacoes,
                              const std::function<void(const TModelEstacao&)>& acao);

// Runs `acao` on the serving stations of `estacoes` in list order until one
// run succeeds: a run that fails hands its error to `falha` and the next
// serving station is tried. Answers whether a run succeeded. `falha` must not
// throw.
bool naPrimeiraEstacaoServidora(const std::vector<TModelEstacao>& estacoes,
                                const std::function<void(const TModelEstacao&)>& acao,
                                const std::function<void(const std::exception&)>& falha);

}  // namespace korvo::core
