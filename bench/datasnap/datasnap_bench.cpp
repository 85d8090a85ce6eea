// The request path of the remote-method server: routing alone, and a whole
// korvo call over loopback by HTTP and by our TCP client.
#include <benchmark/benchmark.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "platform/datasnap/rest_router.h"
#include "platform/datasnap/server.h"
#include "platform/datasnap/tcp_client.h"
#include "servermethods/integrador_class.h"

namespace {

using namespace korvo;
namespace ds = korvo::platform::datasnap;

void RouteRestCall(benchmark::State& state) {
  for (auto _ : state) {
    auto route = ds::routeRequest("GET", "/datasnap/rest/TIntegrador/GetChequeDevolvidoCliente/F/123%2F4/", "");
    benchmark::DoNotOptimize(route);
  }
}
BENCHMARK(RouteRestCall);

struct LoopbackServer {
  LoopbackServer() {
    settings.set(platform::setting::kRemoteListenAddress, "127.0.0.1");
    settings.set(platform::setting::kRemoteTcpPort, "0");
    server.emplace(settings,
                   std::vector{integradorServerClass([this] { return std::make_unique<TIntegrador>(settings); })});
    server->setHttpPort(0);
    server->start();
  }
  platform::Settings settings;
  std::optional<ds::Server> server;
};

LoopbackServer& loopback() {
  static LoopbackServer instance;
  return instance;
}

void KorvoOverTcp(benchmark::State& state) {
  ds::TcpClient client("127.0.0.1", loopback().server->tcpPort(), "korvo", "qelun7362=");
  for (auto _ : state) benchmark::DoNotOptimize(client.execute("TIntegrador.korvo"));
}
BENCHMARK(KorvoOverTcp)->UseRealTime();

void KorvoOverHttpKeepAlive(benchmark::State& state) {
  namespace http = boost::beast::http;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), loopback().server->httpPort()});
  boost::beast::flat_buffer buffer;
  std::string session;
  for (auto _ : state) {
    http::request<http::empty_body> request{http::verb::get, "/datasnap/rest/TIntegrador/korvo/", 11};
    if (session.empty()) {
      request.set(http::field::authorization, "Basic a29ydm86cWVsdW43MzYyPQ==");
    } else {
      request.set(http::field::pragma, "dssession=" + session);
    }
    http::write(socket, request);
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    if (session.empty()) {
      std::string pragma(response[http::field::pragma]);
      session = pragma.substr(10, pragma.find(',') - 10);
    }
  }
}
BENCHMARK(KorvoOverHttpKeepAlive)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
