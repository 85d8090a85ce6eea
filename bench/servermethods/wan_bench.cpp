// GetSaldoCategoriaFinanceira with a wide-area network between the service
// and the cloud document server: what a call costs beyond the one round trip
// its cloud question needs, and how many connections the cloud is made to
// accept for it.
//
//   korvo_methods_wan_bench [--rtt-ms 50] [--calls 50] [--sessions 32] [--session-calls 32]
//                           [--transports rest,tcp,rest-tls] [--call-threads N] [--cloud-pool-size N]
//                           [--database host/port:path | --scale S]
//
// The stand-in cloud server answers at once, behind a delaying proxy
// (bench/cloud/delaying_proxy.h) that the serving station names: every chunk
// takes half the round trip each way, and a new connection one round trip
// more for its handshake. The sessions reach the service directly on
// loopback, as the tills of a store do.
//
// Per transport: `--calls` calls made one at a time (after three that warm
// up), then `--sessions` sessions making `--session-calls` calls each, all
// started together once each has made one untimed call; the same calls
// with the delay taken away first give the call's own cost, so that the
// round trips a call waits for can be counted.
// The proxy counts the connections accepted over every call of the
// transport, those without the delay and those that warm up included; the
// figure per 1,000 calls is exact when at least 1,000 calls are made (the
// default), and overstates a pool's share when fewer are (--quick).
//
// Figures, per transport (rest, tcp, rest-tls):
//   wan-p50-ms              median call, one session
//   wan-p50-minus-rtt-ms    the same less one round trip: the call's own work
//                           plus every round trip beyond the one it needs
//   wan-round-trips         (median call - median call without the delay) / round trip
//   wan-sessions-p50-ms, wan-sessions-p99-ms
//   wan-sessions-p99-vs-one-p50
//   wan-sessions-p99-vs-no-delay-p99  the sessions' p99 over theirs without the
//                           delay: what the network adds under load, apart
//                           from what the machine's cores do (on a small
//                           machine running every part, the sessions queue
//                           for the cores whatever the network)
//   wan-connections-per-1000-calls
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/cloud/delaying_proxy.h"
#include "bench/servermethods/bench_store.h"
#include "platform/net/http_client.h"

namespace {

using namespace korvo;
using Clock = std::chrono::steady_clock;
constexpr const char* kMethod = "GetSaldoCategoriaFinanceira";
constexpr const char* kCloudMethod = "FindDocumentCategoriaFinanceiraSaldo";
constexpr int kWarmUpCalls = 3;

// A cloud transport measured, by the suffix of its figures. The proxy passes
// TLS through as it passes anything, so the handshake's round trips count as
// they would on a real network. No tcp-tls row: the stand-in's TCP transport
// speaks no TLS (the tests reach the client's TLS over TCP through Python's
// ssl module instead).
struct Transport {
  const char* name;
  cloud::CloudTransport transport;
  bool secure;
};

constexpr Transport kTransports[] = {{"rest", cloud::CloudTransport::Rest, false},
                                     {"tcp", cloud::CloudTransport::Tcp, false},
                                     {"rest-tls", cloud::CloudTransport::Rest, true}};

struct Arguments {
  bench::StoreOptions store;
  int rttMs = 50;
  int calls = 50;
  int sessions = 32;
  int sessionCalls = 32;
  std::vector<Transport> transports = std::vector<Transport>(std::begin(kTransports), std::end(kTransports));
};

std::vector<Transport> transportsNamed(const std::string& list) {
  std::vector<Transport> chosen;
  std::istringstream names(list);
  for (std::string name; std::getline(names, name, ',');) {
    bool known = false;
    for (const auto& transport : kTransports) {
      if (name == transport.name) {
        chosen.push_back(transport);
        known = true;
      }
    }
    if (!known) throw std::runtime_error("unknown transport " + name + " (rest, tcp, rest-tls)");
  }
  if (chosen.empty()) throw std::runtime_error("--transports names none");
  return chosen;
}

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  bench::parseCommandLine(
      argc, argv, arguments.store,
      {{"--rtt-ms", [&](const std::string& value) { arguments.rttMs = std::stoi(value); }},
       {"--calls", [&](const std::string& value) { arguments.calls = std::stoi(value); }},
       {"--sessions", [&](const std::string& value) { arguments.sessions = std::stoi(value); }},
       {"--session-calls", [&](const std::string& value) { arguments.sessionCalls = std::stoi(value); }},
       {"--transports", [&](const std::string& value) { arguments.transports = transportsNamed(value); }},
       {"--call-threads", [&](const std::string& value) { arguments.store.callThreads = std::stoi(value); }},
       {"--cloud-pool-size", [&](const std::string& value) { arguments.store.cloudPoolSize = std::stoi(value); }}},
      "korvo_methods_wan_bench [--rtt-ms MS] [--calls N] [--sessions N] [--session-calls N] "
      "[--transports rest,tcp,rest-tls] [--call-threads N] [--cloud-pool-size N] [--database host/port:path | --scale "
      "S]");
  if (arguments.rttMs < 0) throw std::runtime_error("--rtt-ms must not be negative");
  if (arguments.calls < 1 || arguments.sessions < 1 || arguments.sessionCalls < 1)
    throw std::runtime_error("--calls, --sessions and --session-calls must be positive");
  return arguments;
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double milliseconds(std::chrono::microseconds duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

std::vector<std::string> argumentsFor(const erp_testing::DemoCustomer& customer) {
  return {customer.tipo, customer.inscricao, "1"};
}

// Shows that the proxy delays as meant before anything is measured through
// it: a first request on a new connection waits two round trips (handshake,
// exchange), a second one on the same connection one.
void checkNetwork(bench::DelayingProxy& proxy, const testing::CloudTestServer& cloud) {
  const double rtt = milliseconds(proxy.roundTrip());
  platform::net::HttpClientOptions options;
  options.timeout = std::chrono::seconds(10);
  options.maxReplyBytes = 1 << 20;
  options.user = cloud.options().user;
  options.password = cloud.options().password;
  platform::net::HttpClient http("127.0.0.1", proxy.port(), options);
  double first = 0;
  double second = 0;
  for (double* sample : {&first, &second}) {
    const auto start = Clock::now();
    http.request("GET", "/datasnap/rest/TServerMethods/Ping");
    *sample = since(start);
  }
  std::printf("network check: new connection %.1f ms (2 round trips: %.0f), kept one %.1f ms (1: %.0f)\n", first,
              2 * rtt, second, rtt);
  // Timers never fire early; a shortfall means the delay is not applied.
  if (first < 2 * rtt - 1 || second < rtt - 1) throw std::runtime_error("the proxy does not delay as configured");
}

// Calls made one at a time on one session; their times in ms.
std::vector<double> oneSession(bench::BenchStore& store, int warmUp, int calls) {
  const auto& customers = store.customers();
  bench::RestSession session(store.httpPort());
  std::vector<double> samples;
  for (int i = 0; i < warmUp + calls; ++i) {
    const auto& customer = customers[static_cast<std::size_t>(i) % customers.size()];
    const auto start = Clock::now();
    if (session.call(kMethod, argumentsFor(customer)).empty()) throw std::runtime_error("empty answer");
    if (i >= warmUp) samples.push_back(since(start));
  }
  return samples;
}

struct SessionsRun {
  std::vector<double> samples;
  long warmUps = 0;  // calls made before the clock started
  long errors = 0;
};

// `sessions` sessions started together, `calls` calls each.
SessionsRun manySessions(bench::BenchStore& store, int sessions, int calls) {
  const auto& customers = store.customers();
  std::mutex lock;
  SessionsRun run;
  std::atomic<long> errors{0};
  std::atomic<long> warmUps{0};
  std::latch ready(sessions + 1);
  std::vector<std::thread> threads;
  for (int s = 0; s < sessions; ++s) {
    threads.emplace_back([&, s] {
      std::optional<bench::RestSession> session;
      try {
        // One call before the clock starts, as a store's tills have made
        // theirs: the login and the ERP attachments that the sessions need
        // at once are made then, and a short run's tail would show them.
        session.emplace(store.httpPort());
        if (session->call(kMethod, argumentsFor(customers[static_cast<std::size_t>(s) % customers.size()])).empty())
          throw std::runtime_error("empty answer");
        ++warmUps;
      } catch (const std::exception& error) {
        ++errors;
        std::fprintf(stderr, "session %d: %s\n", s, error.what());
      }
      ready.arrive_and_wait();
      if (!session) return;
      std::vector<double> mine;
      for (int n = 0; n < calls; ++n) {
        const auto& customer = customers[static_cast<std::size_t>(s + n) % customers.size()];
        try {
          const auto start = Clock::now();
          if (session->call(kMethod, argumentsFor(customer)).empty()) throw std::runtime_error("empty answer");
          mine.push_back(since(start));
        } catch (const std::exception& error) {
          ++errors;
          std::fprintf(stderr, "session %d: %s\n", s, error.what());
          break;
        }
      }
      std::lock_guard guard(lock);
      run.samples.insert(run.samples.end(), mine.begin(), mine.end());
    });
  }
  ready.arrive_and_wait();
  for (auto& thread : threads) thread.join();
  run.errors = errors.load();
  run.warmUps = warmUps.load();
  return run;
}

// One transport's figures; false when a call failed or missed the cloud,
// and then none is printed.
bool measure(const Arguments& arguments, const Transport& transport, bench::BenchStore& store,
             bench::DelayingProxy& proxy) {
  const auto begin = Clock::now();
  const auto oneWay = proxy.oneWay();
  proxy.retarget(store.cloudPort(transport.transport, transport.secure));
  store.useCloud(transport.transport, transport.secure);
  auto& cloud = store.cloud(transport.secure);

  const auto cloudBefore = cloud.callsOf(kCloudMethod).size();
  const auto connectionsBefore = proxy.accepted();
  // The call's own cost: the same calls with the delay taken away.
  proxy.setOneWay({});
  const auto local = oneSession(store, kWarmUpCalls, arguments.calls);
  const auto localSessions = manySessions(store, arguments.sessions, arguments.sessionCalls);
  proxy.setOneWay(oneWay);
  const auto alone = oneSession(store, kWarmUpCalls, arguments.calls);
  const auto sessions = manySessions(store, arguments.sessions, arguments.sessionCalls);
  const auto connections = proxy.accepted() - connectionsBefore;
  const auto cloudCalls = cloud.callsOf(kCloudMethod).size() - cloudBefore;
  const auto calls =
      static_cast<std::size_t>(2 * (kWarmUpCalls + arguments.calls) + sessions.warmUps + localSessions.warmUps) +
      sessions.samples.size() + localSessions.samples.size();

  const double rtt = milliseconds(proxy.roundTrip());
  const double localP50 = bench::percentile(local, 50);
  const double p50 = bench::percentile(alone, 50);
  const double sessionsP50 = bench::percentile(sessions.samples, 50);
  const double sessionsP99 = bench::percentile(sessions.samples, 99);
  const double localSessionsP99 = bench::percentile(localSessions.samples, 99);
  const double perThousand = 1000.0 * static_cast<double>(connections) / static_cast<double>(calls);
  const char* name = transport.name;
  std::printf("%s: round trip %.0f ms, %zu calls (%ld failed), %zu cloud questions answered, %.1f s\n", name, rtt,
              calls, sessions.errors + localSessions.errors, cloudCalls, since(begin) / 1000.0);
  std::printf("%s: one session    p50 %8.2f  p90 %8.2f  max %8.2f ms; without the delay p50 %.2f ms\n", name, p50,
              bench::percentile(alone, 90), bench::percentile(alone, 100), localP50);
  std::printf("%s: %2d sessions    p50 %8.2f  p90 %8.2f  p99 %8.2f  max %8.2f ms\n", name, arguments.sessions,
              sessionsP50, bench::percentile(sessions.samples, 90), sessionsP99,
              bench::percentile(sessions.samples, 100));
  std::printf("%s: %2d sessions without the delay p50 %8.2f  p99 %8.2f ms\n", name, arguments.sessions,
              bench::percentile(localSessions.samples, 50), localSessionsP99);
  std::printf("%s: cloud connections accepted %llu for %zu calls\n", name, static_cast<unsigned long long>(connections),
              calls);
  const auto errors = sessions.errors + localSessions.errors;
  if (errors > 0 || cloudCalls != calls) {
    std::fprintf(stderr, "%s: %ld calls failed, %zu of %zu reached the cloud: no figures\n", name, errors, cloudCalls,
                 calls);
    return false;
  }
  std::printf("RESULT wan-p50-ms:%s %.2f\n", name, p50);
  std::printf("RESULT wan-p50-minus-rtt-ms:%s %.2f\n", name, p50 - rtt);
  if (rtt > 0) std::printf("RESULT wan-round-trips:%s %.2f\n", name, (p50 - localP50) / rtt);
  std::printf("RESULT wan-sessions-p50-ms:%s %.2f\n", name, sessionsP50);
  std::printf("RESULT wan-sessions-p99-ms:%s %.2f\n", name, sessionsP99);
  std::printf("RESULT wan-sessions-p99-vs-one-p50:%s %.2f\n", name, sessionsP99 / p50);
  std::printf("RESULT wan-sessions-p99-vs-no-delay-p99:%s %.2f\n", name, sessionsP99 / localSessionsP99);
  std::printf("RESULT wan-connections-per-1000-calls:%s %.1f\n", name, perThousand);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) try {
  auto arguments = parse(argc, argv);
  for (const auto& transport : arguments.transports) arguments.store.secureCloud |= transport.secure;
  // Half the round trip each way, to the microsecond: an odd round trip stays whole.
  bench::DelayingProxy proxy(std::chrono::microseconds(arguments.rttMs * 500), 0);
  arguments.store.cloudPort = proxy.port();
  std::fprintf(stderr, "preparing the store...\n");
  bench::BenchStore store(arguments.store);
  proxy.retarget(store.cloudPort(cloud::CloudTransport::Rest));
  checkNetwork(proxy, store.cloud());

  std::printf("round trip %d ms; %d calls alone, %d sessions of %d calls\n", arguments.rttMs, arguments.calls,
              arguments.sessions, arguments.sessionCalls);
  bool measured = true;
  for (const auto& transport : arguments.transports) measured = measure(arguments, transport, store, proxy) && measured;
  return measured ? 0 : 1;
} catch (const std::exception& error) {
  std::fprintf(stderr, "korvo_methods_wan_bench: %s\n", error.what());
  return 1;
}
