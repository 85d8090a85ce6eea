// A stand-in cloud document server for demonstrations and manual tests:
//   korvo_cloud_test_server [--figures FILE] [--http-port N] [--tcp-port N]
//                           [--user U] [--password P] [--listen ADDRESS]
// With --figures the two balance queries answer that TCategoriaFinSaldoRootClass
// document. Runs until it receives SIGINT or SIGTERM and prints every call.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <iostream>
#include <string>

#include "platform/error.h"
#include "tests/cloud_server/cloud_test_server.h"

namespace {

std::uint16_t portArgument(const std::string& text) {
  const auto value = std::stoul(text);
  if (value > 65535) throw korvo::Error("Not a port: " + text);
  return static_cast<std::uint16_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    korvo::testing::CloudTestServer::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string name = argv[i];
      const std::string value = argv[i + 1];
      if (name == "--figures") {
        options.figuresFile = value;
      } else if (name == "--http-port") {
        options.httpPort = portArgument(value);
      } else if (name == "--tcp-port") {
        options.tcpPort = portArgument(value);
      } else if (name == "--user") {
        options.user = value;
      } else if (name == "--password") {
        options.password = value;
      } else if (name == "--listen") {
        options.listenAddress = value;
      } else {
        throw korvo::Error("Unknown option " + name);
      }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start

    korvo::testing::CloudTestServer server(options);
    std::cout << "TServerMethods on " << options.listenAddress << ": HTTP " << server.httpPort() << ", TCP "
              << server.tcpPort() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    for (const auto& call : server.calls()) {
      std::cout << call.method << " (" << call.parameters.size() << " parameter(s))\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}
