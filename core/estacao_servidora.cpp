/*
 * Picks out the stations of branch 1 that have the web service enabled, and runs an action on all
 * of them or on the first where it succeeds.
 */
#include "core/estacao_servidora.h"

namespace korvo::core {

bool isServingStation(const TModelEstacao& station) {
  return station.isKorvoWebServiceDodoDodo() && station.FFilial == 1;
}

void forEachServingStation(const std::vector<TModelEstacao>& stations,
                           const std::function<void(const TModelEstacao&)>& action) {
  for (const auto& station : stations) {
    if (isServingStation(station)) action(station);
  }
}

bool onFirstServingStation(const std::vector<TModelEstacao>& stations,
                           const std::function<void(const TModelEstacao&)>& action,
                           const std::function<void(const std::exception&)>& failure) {
  for (const auto& station : stations) {
    if (!isServingStation(station)) continue;
    try {
      action(station);
      return true;
    } catch (const std::exception& error) {
      // Reported, then the next serving station is tried; false means that none succeeded or none
      // was there.
      failure(error);
    }
  }
  return false;
}

}  // namespace korvo::core
