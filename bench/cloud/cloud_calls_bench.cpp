// 32 sessions asking the cloud document server for a balance at once, the
// server answering each call after 20 ms: calls per second when every call
// has its own cloud connection, against the same calls forced one at a time
// through one shared connection behind one lock.
//
//   korvo_cloud_calls_bench [sessions] [delay_ms] [seconds_per_run]
//
// Prints, per transport, the ratio of the two rates:
//   RESULT cloud-per-call-vs-shared:rest <per-call calls/s / shared calls/s>
//   RESULT cloud-per-call-vs-shared:tcp  ...
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cloud/conexao_datasnap.h"
#include "cloud/server_methods_client.h"
#include "tests/cloud_server/cloud_test_server.h"

namespace {

using namespace korvo;
using Clock = std::chrono::steady_clock;

const std::string kFilter =
    R"({"FContrato":"C1","FTipo":"F","FInscricao":"12345678901","FFilial":1,"FCategoriaDia":5,)"
    R"("FCategoriaFinanceiraSaldo":[{"FFilial":2,"FDataCaixa":"2024-01-31T00:00:00.000Z","FPeriodoCaixa":3,"FRetornoLista":1}]})";

// One balance call's cloud part: point, open, query, close.
std::string cloudPart(cloud::ConexaoMongoWebService& connection, std::uint16_t port) {
  connection.Close();
  connection.SetParam("HostName", "127.0.0.1");
  connection.SetParam("Port", std::to_string(port));
  connection.Open();
  std::string answer;
  {
    cloud::TServerMethodsClient client(connection.DBXConnection());
    answer = client.FindDocumentCategoriaFinanceiraSaldo(kFilter);
  }
  connection.Close();
  return answer;
}

struct Run {
  long calls = 0;
  long failures = 0;
  double seconds = 0;
  double perSecond() const { return static_cast<double>(calls) / seconds; }
};

template <typename Call>
Run run(int sessions, std::chrono::milliseconds length, Call call) {
  std::atomic<long> calls{0};
  std::atomic<long> failures{0};
  std::atomic<bool> go{false};
  const auto start = Clock::now();
  const auto end = start + length;
  std::vector<std::thread> threads;
  for (int i = 0; i < sessions; ++i) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      while (Clock::now() < end) {
        try {
          call();
          ++calls;
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  return {calls, failures, std::chrono::duration<double>(Clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  const int sessions = argc > 1 ? std::stoi(argv[1]) : 32;
  const auto delay = std::chrono::milliseconds(argc > 2 ? std::stoi(argv[2]) : 20);
  const auto length = std::chrono::milliseconds(argc > 3 ? std::stoi(argv[3]) * 1000 : 5000);

  testing::CloudTestServer server;
  server.script("FindDocumentCategoriaFinanceiraSaldo", testing::CloudScript::after(delay));

  int status = 0;
  std::printf("%d sessions, server answers after %lld ms, %lld ms per run\n", sessions,
              static_cast<long long>(delay.count()), static_cast<long long>(length.count()));
  for (const auto transport : {cloud::CloudTransport::Rest, cloud::CloudTransport::Tcp}) {
    cloud::CloudConnectionOptions options;
    options.transport = transport;
    options.user = server.options().user;
    options.password = server.options().password;
    const auto port = transport == cloud::CloudTransport::Rest ? server.httpPort() : server.tcpPort();

    const auto perCall = run(sessions, length, [&] {
      cloud::ConexaoMongoWebService connection(options);
      cloudPart(connection, port);
    });

    std::mutex lock;
    cloud::ConexaoMongoWebService shared(options);
    const auto serialised = run(sessions, length, [&] {
      std::lock_guard guard(lock);
      cloudPart(shared, port);
    });

    const char* name = transport == cloud::CloudTransport::Rest ? "rest" : "tcp";
    std::printf("%-4s per-call connections: %8.1f calls/s (%ld calls, %ld failed)\n", name, perCall.perSecond(),
                perCall.calls, perCall.failures);
    std::printf("%-4s one shared, locked:   %8.1f calls/s (%ld calls, %ld failed)\n", name, serialised.perSecond(),
                serialised.calls, serialised.failures);
    if (perCall.calls == 0 || serialised.calls == 0) {
      std::fprintf(stderr, "%s: no call succeeded\n", name);
      status = 1;
      continue;
    }
    std::printf("%-4s ratio: %.1fx\n", name, perCall.perSecond() / serialised.perSecond());
    std::printf("RESULT cloud-per-call-vs-shared:%s %.4g\n", name, perCall.perSecond() / serialised.perSecond());
  }
  return status;
}
