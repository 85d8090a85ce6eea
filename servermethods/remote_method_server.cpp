#include "servermethods/remote_method_server.h"

namespace korvo {

std::unique_ptr<platform::datasnap::Server> makeRemoteMethodServer(const platform::Settings& settings,
                                                                   TIntegradorFactory factory,
                                                                   std::shared_ptr<CallGate> gate) {
  std::vector<platform::datasnap::ServerClass> classes;
  classes.push_back(integradorServerClass(std::move(factory), std::move(gate)));
  return std::make_unique<platform::datasnap::Server>(settings, std::move(classes));
}

}  // namespace korvo
