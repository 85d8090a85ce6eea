// Many sessions calling GetSaldoCategoriaFinanceira at once while the cloud
// server takes its time to answer: calls per second, latency percentiles,
// and where a call's time goes.
//
//   korvo_methods_sessions_bench [--sessions 32] [--seconds 20] [--cloud-ms 20]
//                                [--call-threads N] [--database host/port:path | --scale S]
//
// Where the time goes is read from three figures measured in the same run:
// the cloud's fixed delay, the method's own ERP statements run alone on an
// open connection, and one call made alone (no other session). What a call
// under load takes beyond that is waiting: for a call thread, for the CPU,
// or for the database serving the other sessions.
//
// The same one-session calls are the baseline of the two figures with goals
// (bench/run-all.sh): the sessions' calls per second against one session's
// (1000 / its mean call in ms; the cloud's waits should overlap), and the
// sessions' 99th percentile against one session's median.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/servermethods/bench_store.h"
#include "erp/erp_reads.h"
#include "platform/firebird/query.h"

namespace {

using namespace korvo;
using Clock = std::chrono::steady_clock;
constexpr const char* kMethod = "GetSaldoCategoriaFinanceira";

struct Arguments {
  bench::StoreOptions store;
  int sessions = 32;
  int seconds = 20;
};

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  arguments.store.cloudDelay = std::chrono::milliseconds(20);
  bench::parseCommandLine(
      argc, argv, arguments.store,
      {{"--sessions", [&](const std::string& value) { arguments.sessions = std::stoi(value); }},
       {"--seconds", [&](const std::string& value) { arguments.seconds = std::stoi(value); }},
       {"--cloud-ms",
        [&](const std::string& value) { arguments.store.cloudDelay = std::chrono::milliseconds(std::stoi(value)); }},
       {"--call-threads", [&](const std::string& value) { arguments.store.callThreads = std::stoi(value); }}},
      "korvo_methods_sessions_bench [--sessions N] [--seconds S] [--cloud-ms MS] [--call-threads N] "
      "[--database host/port:path | --scale S]");
  if (arguments.sessions < 1 || arguments.seconds < 1)
    throw std::runtime_error("--sessions and --seconds must be positive");
  return arguments;
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> argumentsFor(const erp_testing::DemoCustomer& customer) {
  return {customer.tipo, customer.inscricao, "1"};
}

}  // namespace

int main(int argc, char** argv) try {
  const auto arguments = parse(argc, argv);
  std::fprintf(stderr, "preparing the store...\n");
  bench::BenchStore store(arguments.store);
  const auto& customers = store.customers();

  // Alone: the ERP statements on an open connection, then one call at a time.
  std::vector<double> erpAlone;
  std::vector<double> callAlone;
  {
    platform::firebird::Connection direct(store.erp());
    direct.open();
    bench::RestSession session(store.httpPort());
    for (int i = 0; i < 40; ++i) {
      const auto& customer = customers[static_cast<std::size_t>(i) % customers.size()];
      auto start = Clock::now();
      platform::firebird::Query filiais(direct);
      platform::firebird::Query saldo(direct);
      erp::readFilterBranches(filiais, customer.tipo, customer.inscricao);
      erp::readCategoryBalance(saldo, customer.tipo, customer.inscricao);
      if (i >= 5) erpAlone.push_back(since(start));
      start = Clock::now();
      if (session.call(kMethod, argumentsFor(customer)).empty()) throw std::runtime_error("empty answer");
      if (i >= 5) callAlone.push_back(since(start));
    }
  }

  std::mutex lock;
  std::vector<double> latencies;
  // By customer too: the busiest customers' calls make the tail.
  std::vector<std::vector<double>> byCustomer(customers.size());
  std::atomic<long> errors{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> sessions;
  const auto begin = Clock::now();
  for (int s = 0; s < arguments.sessions; ++s) {
    sessions.emplace_back([&, s] {
      std::vector<double> mine;
      std::vector<std::vector<double>> mineByCustomer(customers.size());
      try {
        bench::RestSession session(store.httpPort());
        for (std::size_t n = static_cast<std::size_t>(s); !stop; ++n) {
          const auto start = Clock::now();
          if (session.call(kMethod, argumentsFor(customers[n % customers.size()])).empty()) ++errors;
          mine.push_back(since(start));
          mineByCustomer[n % customers.size()].push_back(mine.back());
        }
      } catch (const std::exception& error) {
        ++errors;
        std::fprintf(stderr, "session %d: %s\n", s, error.what());
      }
      std::lock_guard guard(lock);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      for (std::size_t c = 0; c < customers.size(); ++c) {
        byCustomer[c].insert(byCustomer[c].end(), mineByCustomer[c].begin(), mineByCustomer[c].end());
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(arguments.seconds));
  stop = true;
  for (auto& session : sessions) session.join();
  const double elapsed = since(begin) / 1000.0;

  const double cloud = static_cast<double>(arguments.store.cloudDelay.count());
  const double erp = bench::percentile(erpAlone, 50);
  const double alone = bench::percentile(callAlone, 50);
  const double p50 = bench::percentile(latencies, 50);
  std::printf("%d sessions, %d s, cloud answering after %.0f ms\n", arguments.sessions, arguments.seconds, cloud);
  std::printf("calls                %zu (%ld errors)\n", latencies.size(), errors.load());
  std::printf("calls per second     %.1f\n", static_cast<double>(latencies.size()) / elapsed);
  std::printf("latency ms           p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", p50, bench::percentile(latencies, 90),
              bench::percentile(latencies, 99), bench::percentile(latencies, 100));
  std::printf("where a call's time goes (medians, ms):\n");
  std::printf("  cloud delay                       %8.2f\n", cloud);
  std::printf("  own ERP statements, alone         %8.2f\n", erp);
  std::printf("  rest of a call made alone         %8.2f  (HTTP, session, connect, log, cloud round trip, JSON)\n",
              alone - cloud - erp);
  std::printf("  waiting under load                %8.2f  (call threads, CPU, database shared by the sessions)\n",
              p50 - alone);
  std::printf("by customer (ms):\n");
  for (std::size_t c = 0; c < customers.size(); ++c) {
    if (byCustomer[c].empty()) continue;
    std::printf("  %s %-14s p50 %8.2f  p99 %8.2f  (%zu calls)\n", customers[c].tipo.c_str(),
                customers[c].inscricao.c_str(), bench::percentile(byCustomer[c], 50),
                bench::percentile(byCustomer[c], 99), byCustomer[c].size());
  }
  const double perSecond = static_cast<double>(latencies.size()) / elapsed;
  const double p99 = bench::percentile(latencies, 99);
  double aloneTotal = 0;
  for (double sample : callAlone) aloneTotal += sample;
  const double onePerSecond = 1000.0 * static_cast<double>(callAlone.size()) / aloneTotal;
  std::printf("one session alone    %.1f calls per second, p50 %.2f ms\n", onePerSecond, alone);
  std::printf("RESULT sessions-calls-per-second %.1f\n", perSecond);
  std::printf("RESULT sessions-p99-ms %.2f\n", p99);
  std::printf("RESULT sessions-calls-per-second-vs-one %.2f\n", perSecond / onePerSecond);
  std::printf("RESULT sessions-p99-vs-one-p50 %.2f\n", p99 / alone);
  return errors == 0 ? 0 : 1;
} catch (const std::exception& error) {
  std::fprintf(stderr, "korvo_methods_sessions_bench: %s\n", error.what());
  return 1;
}
