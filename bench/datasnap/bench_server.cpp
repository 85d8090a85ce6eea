// The remote-method server with TIntegrador on loopback, for the load
// scripts: korvo_datasnap_bench_server HTTP_PORT TCP_PORT [WEB_ROOT [metrics|no-metrics]].
// Measures its calls as the service does (the operator's /metrics) unless
// told "no-metrics". Prints "ready <http> <tcp>" once listening and runs
// until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/datasnap/server.h"
#include "servermethods/integrador_class.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HTTP_PORT TCP_PORT [WEB_ROOT [metrics|no-metrics]]\n", argv[0]);
    return 2;
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // inherited by the server's threads

  korvo::platform::Settings settings;
  namespace key = korvo::platform::setting;
  settings.set(key::kRemoteListenAddress, "127.0.0.1");
  settings.set(key::kRemoteTcpPort, argv[2]);
  settings.set(key::kRemoteMaxConnections, "4096");
  // Every load connection comes from loopback: one address.
  settings.set(key::kRemoteMaxConnectionsPerAddress, "4096");
  if (argc > 3) settings.set(key::kRemoteWebRoot, argv[3]);
  const bool measured = argc <= 4 || std::string_view(argv[4]) != "no-metrics";
  auto figures = measured ? std::make_shared<korvo::CallFigures>() : nullptr;

  korvo::platform::datasnap::Server server(
      settings,
      {korvo::integradorServerClass([&] { return std::make_unique<korvo::TIntegrador>(settings); }, nullptr, figures)});
  server.setHttpPort(static_cast<std::uint16_t>(std::stoi(argv[1])));
  server.start();
  std::printf("ready %u %u\n", unsigned{server.httpPort()}, unsigned{server.tcpPort()});
  std::fflush(stdout);
  int received = 0;
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
