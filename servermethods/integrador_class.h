#pragma once

#include <functional>
#include <memory>

#include "platform/datasnap/server_class.h"
#include "servermethods/integrador.h"

namespace korvo {

// Makes the TIntegrador object of one client session; the service host
// binds the object's dependencies into it.
using TIntegradorFactory = std::function<std::unique_ptr<TIntegrador>()>;

// The published server class "TIntegrador": its nine methods in declaration
// order with their parameter names, dispatched to one TIntegrador per
// session. makeRemoteMethodServer (remote_method_server.h) builds the
// server around it.
platform::datasnap::ServerClass integradorServerClass(TIntegradorFactory factory);

}  // namespace korvo
