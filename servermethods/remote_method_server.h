#pragma once

#include <memory>

#include "platform/datasnap/server.h"
#include "platform/settings.h"
#include "servermethods/integrador_class.h"

namespace korvo {

// The service's remote-method server: publishes TIntegrador (one object per
// client session, made by `factory`) besides DSAdmin. Not started; the
// service host sets the HTTP port and host name and calls start(). Calls pass
// through `gate` and are counted in `figures` when they are given
// (integradorServerClass).
std::unique_ptr<platform::datasnap::Server> makeRemoteMethodServer(const platform::Settings& settings,
                                                                   TIntegradorFactory factory,
                                                                   std::shared_ptr<CallGate> gate = nullptr,
                                                                   std::shared_ptr<CallFigures> figures = nullptr);

}  // namespace korvo
