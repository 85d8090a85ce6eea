#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/cached_read.h"
#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/enum_sistema.h"
#include "core/model_estacao.h"

namespace korvo::core {

// The configuration reads that every remote call makes, the run flag and the
// active stations, each kept until the store changes (see CachedRead). The
// service and the benchmarks wire their calls through this one place, so that
// what is measured is what runs.
class CallConfigurationReads {
 public:
  explicit CallConfigurationReads(TEnumSistema sistema)
      : runFlag_(std::make_shared<CachedRead<bool>>([sistema] { return TControllerServico::podeExecutar(sistema); })),
        activeStations_(std::make_shared<CachedRead<std::vector<TModelEstacao>>>(
            [] { return TControllerEstacao::listagemAtivas(); })) {}

  // For a call's dependencies; each shares the kept value with this object.
  std::function<bool()> runFlag() const {
    return [read = runFlag_] { return (*read)(); };
  }
  std::function<std::vector<TModelEstacao>()> activeStations() const {
    return [read = activeStations_] { return (*read)(); };
  }

  // Drops the kept values: a new data module has data versions of its own.
  void forget() {
    runFlag_->forget();
    activeStations_->forget();
  }

 private:
  std::shared_ptr<CachedRead<bool>> runFlag_;
  std::shared_ptr<CachedRead<std::vector<TModelEstacao>>> activeStations_;
};

}  // namespace korvo::core
