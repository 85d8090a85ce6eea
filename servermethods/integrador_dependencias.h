#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "cloud/conexao_datasnap.h"
#include "core/model_estacao.h"
#include "platform/firebird/connection.h"
#include "servermethods/call_figures.h"
#include "servermethods/integrador_log.h"

namespace korvo {

// What a TIntegrador object uses from the process around it, handed over by
// the factory that makes it (the service host binds its own objects in), so
// that the methods never reach up into the host. The defaults make an object
// that sees no station: every method answers empty text.
struct TIntegradorDependencias {
  // Writes one line to the process's log writer (and its fields to the
  // journal). Must never throw.
  std::function<void(const IntegradorLine& linha)> registrar = [](const IntegradorLine&) {};
  // The active stations, in the order of the configuration store (PLATAFORMA
  // descending). May throw: conectarERP lets that reach the caller, the
  // frame logs it and answers empty (integrador_frame.h).
  std::function<std::vector<core::TModelEstacao>()> listarEstacoesAtivas = [] {
    return std::vector<core::TModelEstacao>{};
  };
  // The run flag of this service's own row in the configuration store.
  std::function<bool()> podeExecutar = [] { return false; };
  // Login and code page of the ERP connection; its "DATABASE" is the
  // object's own business (see TIntegrador).
  platform::firebird::ConnectionOptions erpConnection;
  // Makes the cloud connection of one call (each call has its own); empty:
  // one made from the settings' cloud.* values.
  cloud::CloudConnectionFactory cloudConnection;
  // Where the cloud calls are timed and their failures counted; none: nowhere.
  std::shared_ptr<CallFigures> figures;
};

}  // namespace korvo
