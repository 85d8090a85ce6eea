#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "core/model_estacao.h"

namespace korvo::core {

// A serving station: the web-service flag is on and the branch is 1. The
// service host starts the remote-method server for one, and the remote
// methods work for every one of them.
bool isServingStation(const TModelEstacao& station);

// Runs `action` for every serving station of `stations`, in list order. An
// error of `action` leaves at once.
void forEachServingStation(const std::vector<TModelEstacao>& stations,
                           const std::function<void(const TModelEstacao&)>& action);

// Runs `action` on the serving stations of `stations` in list order until one
// run succeeds: a run that fails hands its error to `failure` and the next
// serving station is tried. Answers whether a run succeeded. `failure` must not
// throw.
bool onFirstServingStation(const std::vector<TModelEstacao>& stations,
                           const std::function<void(const TModelEstacao&)>& action,
                           const std::function<void(const std::exception&)>& failure);

}  // namespace korvo::core
