#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/cached_read.h"
#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/model_estacao.h"
#include "util/enum_sistema.h"

namespace korvo::core {

// The configuration reads that every remote call makes, the run flag and the
// active stations, each kept until the store changes (see CachedRead). The
// service and the benchmarks wire their calls through this one place, so that
// what is measured is what runs.
class CallConfigurationReads {
 public:
  // `dm` outlives the object and every function it hands out.
  CallConfigurationReads(TFrmDM& dm, util::TEnumSistema sistema)
      : runFlag_(std::make_shared<CachedRead<bool>>(
            dm, [&dm, sistema] { return TControllerServico(dm).podeExecutar(sistema); })),
        activeStations_(std::make_shared<CachedRead<std::vector<TModelEstacao>>>(
            dm, [&dm] { return TControllerEstacao(dm).listagemAtivas(); })) {}

  // For a call's dependencies; each shares the kept value with this object.
  std::function<bool()> runFlag() const {
    return [read = runFlag_] { return (*read)(); };
  }
  std::function<std::vector<TModelEstacao>()> activeStations() const {
    return [read = activeStations_] { return (*read)(); };
  }

  // Drops the kept values: a database opened again has data versions of its own.
  void forget() {
    runFlag_->forget();
    activeStations_->forget();
  }

 private:
  std::shared_ptr<CachedRead<bool>> runFlag_;
  std::shared_ptr<CachedRead<std::vector<TModelEstacao>>> activeStations_;
};

}  // namespace korvo::core
