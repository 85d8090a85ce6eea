#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/datasnap/server_class.h"
#include "servermethods/call_figures.h"
#include "servermethods/call_gate.h"
#include "servermethods/integrador.h"

namespace korvo {

// Makes the TIntegrador object of one client session; the service host
// binds the object's dependencies into it.
using TIntegradorFactory = std::function<std::unique_ptr<TIntegrador>()>;

// The published server class "TIntegrador": its nine methods in declaration
// order with their parameter names, dispatched to one TIntegrador per
// session. makeRemoteMethodServer (remote_method_server.h) builds the
// server around it.
//
// With a `gate`, every call passes through it: a call that finds it closed
// is refused with an error reply, and the gate knows how many still run.
// The two receivable writes pass as writes: beyond the gate's budget of
// writes they are refused with an error reply, nothing changed.
//
// With `figures`, every call is counted by method and outcome, and timed.
platform::datasnap::ServerClass integradorServerClass(TIntegradorFactory factory,
                                                      std::shared_ptr<CallGate> gate = nullptr,
                                                      std::shared_ptr<CallFigures> figures = nullptr);

// The error of a call refused because the service is stopping.
inline constexpr std::string_view kServiceStopping = "O serviço está parando";
// The error of a write refused because the writes' share of the call threads is taken.
inline constexpr std::string_view kTooManyWrites =
    "Gravações demais em andamento no ERP; nada foi alterado, tente de novo";

}  // namespace korvo
