// The remote-method server with TIntegrador on loopback, for the load
// scripts:
//   korvo_datasnap_bench_server HTTP_PORT TCP_PORT [WEB_ROOT [metrics|no-metrics [CERTIFICATE KEY]]]
// Measures its calls as the service does (the operator's /metrics) unless
// told "no-metrics". With a PEM certificate and key (the key file not open to
// others) the HTTP port speaks HTTPS only, as the service's does with that
// pair. Prints "ready <http> <tcp>" once listening and runs until SIGINT or
// SIGTERM.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datasnap/server.h"
#include "servermethods/integrador_class.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc == 6 || argc > 7) {
    std::fprintf(stderr, "usage: %s HTTP_PORT TCP_PORT [WEB_ROOT [metrics|no-metrics [CERTIFICATE KEY]]]\n", argv[0]);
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
  if (argc > 6) {
    settings.set(key::kRemoteTlsCertificate, argv[5]);
    settings.set(key::kRemoteTlsPrivateKey, argv[6]);
  }
  const bool measured = argc <= 4 || std::string_view(argv[4]) != "no-metrics";
  auto figures = measured ? std::make_shared<korvo::CallFigures>() : nullptr;

  // A pair the server refuses (unreadable, key open to others) or a port in
  // use ends the program with the reason, for the script's log.
  std::unique_ptr<korvo::platform::datasnap::Server> server;
  try {
    server = std::make_unique<korvo::platform::datasnap::Server>(
        settings, std::vector{korvo::integradorServerClass(
                      [&] { return std::make_unique<korvo::TIntegrador>(settings); }, nullptr, figures)});
    server->setHttpPort(static_cast<std::uint16_t>(std::stoi(argv[1])));
    server->start();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  std::printf("ready %u %u\n", unsigned{server->httpPort()}, unsigned{server->tcpPort()});
  std::fflush(stdout);
  int received = 0;
  sigwait(&stopSignals, &received);
  server->stop();
  return 0;
}
