/*
 * Assembles the remote-method server from the settings and a list that holds the TIntegrador class
 * alone. The factory, gate and figures are moved into that class's entry, and the caller owns the
 * server it gets back.
 */
#include "servermethods/remote_method_server.h"

namespace korvo {

std::unique_ptr<platform::datasnap::Server> makeRemoteMethodServer(const platform::Settings& settings,
                                                                   TIntegradorFactory factory,
                                                                   std::shared_ptr<CallGate> gate,
                                                                   std::shared_ptr<CallFigures> figures) {
  std::vector<platform::datasnap::ServerClass> classes;
  classes.push_back(integradorServerClass(std::move(factory), std::move(gate), std::move(figures)));
  return std::make_unique<platform::datasnap::Server>(settings, std::move(classes));
}

}  // namespace korvo
