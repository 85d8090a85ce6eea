// The operator's paths on the HTTP port (/health, /metrics): who may ask,
// what every other request to them earns; and the progress the service
// manager's watchdog is fed from, with the network threads and the call
// pool wedged on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/datasnap/rest_service.h"
#include "tests/datasnap/test_support.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform::datasnap::testing {
namespace {

using namespace std::chrono_literals;

// Endpoints with constant answers, so the tests can recognise each body and notice when it turns
// up where it must not.
OperatorEndpoints fixedEndpoints() {
  OperatorEndpoints endpoints;
  endpoints.health = [] { return OperatorAnswer{200, "application/json", R"({"status":"ok"})"}; };
  endpoints.metrics = [] { return OperatorAnswer{200, "text/plain; version=0.0.4; charset=utf-8", "up 1\n"}; };
  return endpoints;
}

// Starts a server with the operator endpoints installed before start(). Port 0 lets the system
// pick a free port, so tests must ask the server for httpPort() afterwards.
struct ServerWithEndpoints {
  explicit ServerWithEndpoints(OperatorEndpoints endpoints, const Settings& settings = loopbackSettings(),
                               std::vector<ServerClass> classes = {probeClass()})
      : server(settings, std::move(classes)) {
    server.setOperatorEndpoints(std::move(endpoints));
    server.setHttpPort(0);
    server.start();
  }
  Server server;
};

// Sends the table's requests to one running server. Loopback callers need no credentials, but
// credentials that are sent are checked: wrong ones earn 401 where none at all would earn 200. The
// path must match exactly, so a query string, a trailing slash or another letter case gives 404.
TEST(OperatorPaths, AnsweredToLoopbackAndRefusedLikeTheRestOfTheServerOtherwise) {
  ServerWithEndpoints running(fixedEndpoints());
  const auto port = running.server.httpPort();
  struct Case {
    const char* what;
    std::string verb;
    std::string target;
    Headers headers;
    std::string body;
    unsigned status;
    std::string bodyHas;
  };
  const std::vector<Case> cases = {
      {"health from loopback", "GET", "/health", {}, "", 200, R"("status":"ok")"},
      {"metrics from loopback", "GET", "/metrics", {}, "", 200, "up 1"},
      {"with the right credentials", "GET", "/metrics", {{"Authorization", goodCredentials()}}, "", 200, "up 1"},
      {"with forged credentials", "GET", "/health", {{"Authorization", basic("korvo", "guess")}}, "", 401, "error"},
      {"with credentials that are not Basic", "GET", "/health", {{"Authorization", "Bearer x"}}, "", 401, "error"},
      {"another verb", "POST", "/health", {}, "", 405, "not allowed"},
      {"a body", "GET", "/metrics", {}, "12345", 413, "too large"},
      {"a query string", "GET", "/health?verbose=1", {}, "", 404, ""},
      {"a trailing slash", "GET", "/metrics/", {}, "", 404, ""},
      {"another letter case", "GET", "/Health", {}, "", 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = httpCall(port, c.verb, c.target, c.headers, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_NE(answer.body.find(c.bodyHas), std::string::npos) << answer.body;
    // A 401 has to carry the challenge that tells the client how to log in.
    if (c.status == 401) {
      EXPECT_FALSE(answer.wwwAuthenticate.empty());
    }
    // A refusal must not let any of the operator's data through, whichever of the two paths was
    // asked.
    if (c.status != 200) {
      EXPECT_EQ(answer.body.find("up 1"), std::string::npos);
      EXPECT_EQ(answer.body.find(R"("status":"ok")"), std::string::npos);
    }
  }
  // HEAD earns the status that GET would, without the body.
  const auto head = httpCall(port, "HEAD", "/health");
  EXPECT_EQ(head.status, 200u);
  EXPECT_TRUE(head.body.empty());
}

TEST(OperatorPaths, AnEndpointLeftOutBelongsToTheWebRoot) {
  auto endpoints = fixedEndpoints();
  // A null function means the path is not the operator's. The request then falls through to the
  // web root, where no such file exists, hence 404, while the other path keeps working.
  endpoints.metrics = nullptr;
  ServerWithEndpoints running(std::move(endpoints));
  EXPECT_EQ(httpGet(running.server.httpPort(), "/metrics").status, 404u);
  EXPECT_EQ(httpGet(running.server.httpPort(), "/health").status, 200u);
}

// Tests reach the server from loopback only; the header's judgement for a
// caller on another machine is asked of the service directly.
TEST(OperatorPaths, CallersOnOtherMachinesNeedCredentialsUnlessTheSettingOpensThePaths) {
  korvo::testing::TempDir root;
  ClassRegistry registry;
  AuthenticationManager authentication("korvo", "qelun7362=");
  LoginGate logins(authentication, {});
  SessionManager sessions(60s, 10);
  FileDispatcher files(root.path(), "");
  auto endpoints = fixedEndpoints();
  // The service gets the address of the endpoints, so the change made to openToNetwork further
  // down reaches it without building a new service. It is declared last and therefore destroyed
  // before the objects it was built from.
  RestService service(registry, logins, sessions, files, {}, kDefaultJsonMaxDepth, &endpoints);

  const auto here = boost::asio::ip::make_address("127.0.0.1");
  // From a range reserved for documentation. Nothing connects to it; it is just the caller's
  // address handed to admit().
  const auto elsewhere = boost::asio::ip::make_address("192.0.2.7");
  HttpRequestHeader header;
  header.method(boost::beast::http::verb::get);
  header.target("/health");
  // Beast writes HTTP/1.1 as 11.
  header.version(11);
  header.set(boost::beast::http::field::host, "store");
  EXPECT_FALSE(service.admit(header, 1024, here).refusal);
  // ASSERT rather than EXPECT, because the next line dereferences the refusal, which is empty for
  // an admitted request.
  ASSERT_TRUE(service.admit(header, 1024, elsewhere).refusal);
  EXPECT_EQ(service.admit(header, 1024, elsewhere).refusal->result_int(), 401u);

  header.set(boost::beast::http::field::authorization, goodCredentials());
  EXPECT_FALSE(service.admit(header, 1024, elsewhere).refusal);
  // Without this the next check would pass on the credentials and say nothing about the setting.
  header.erase(boost::beast::http::field::authorization);

  endpoints.openToNetwork = true;
  EXPECT_FALSE(service.admit(header, 1024, elsewhere).refusal);
  header.set(boost::beast::http::field::authorization, basic("korvo", "guess"));
  EXPECT_TRUE(service.admit(header, 1024, elsewhere).refusal) << "credentials sent are checked even when open";
  // A refused request gets a body limit of 0, so there is nothing of its body to be taken in.
  EXPECT_EQ(service.admit(header, 1024, elsewhere).bodyLimit, 0u);
}

// TWedge.Stall runs on a network thread (it says it never blocks) and holds
// it until released; TWedge.Slow takes a call thread for a short while.
struct Latch {
  // Guards both holding and released; the waits below test them under this lock.
  std::mutex mutex;
  std::condition_variable changed;
  // Counts the calls that have entered hold() and is not lowered when they leave.
  int holding = 0;
  bool released = false;

  // Announces the caller, then blocks it until release(). The wait ends after 10 seconds at the
  // latest, so a test that fails before releasing does not hang forever.
  void hold() {
    std::unique_lock lock(mutex);
    ++holding;
    changed.notify_all();
    changed.wait_for(lock, 10s, [this] { return released; });
  }
  // Returns once at least count calls are inside, or false after 10 seconds. Tests call it before
  // they look at the progress, because a request that was sent need not have reached its method
  // yet.
  bool waitForHolders(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return holding >= count; });
  }
  // The flag stays set, so a call that reaches hold() later passes straight through.
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

class WedgeInstance final : public ServerInstance {
 public:
  explicit WedgeInstance(Latch& latch) : latch_(latch) {}
  MethodResult invoke(std::size_t method, std::span<const std::string>) override {
    // The number is the method's position in the list wedgeClass() builds: 0 is Stall, 1 is Hold
    // and 2 is Slow. Reordering that list changes which calls block.
    if (method == 0 || method == 1) {
      latch_.hold();
    } else {
      std::this_thread::sleep_for(30ms);
    }
    return std::string("done");
  }

 private:
  // Not owned. The tests declare the latch before the server, so it outlives the instances the
  // server creates.
  Latch& latch_;
};

ServerClass wedgeClass(Latch& latch) {
  ServerClass c;
  c.name = "TWedge";
  // The last flag sets Stall apart: given as false, it puts the call on a network thread, while
  // Hold and Slow leave it at its default and occupy the call pool.
  c.methods = {{"Stall", {}, true, false}, {"Hold", {}, true}, {"Slow", {}, true}};
  c.createInstance = [&latch] { return std::make_unique<WedgeInstance>(latch); };
  return c;
}

// A pool this small is filled by two Hold calls.
Settings twoCallThreads() {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteCallThreads, "2");
  return settings;
}

// Calls `method` from `count` threads at once, each on its own connection.
std::vector<std::jthread> callAtOnce(std::uint16_t port, const std::string& method, int count) {
  std::vector<std::jthread> callers;
  for (int i = 0; i < count; ++i) {
    // The port and the method name are captured by value because the threads go on running after
    // this function has returned.
    callers.emplace_back([port, method] {
      httpGet(port, "/datasnap/rest/TWedge/" + method, {{"Authorization", goodCredentials()}});
    });
  }
  // A jthread joins when destroyed, so the caller's scope does not end until the requests are
  // answered. Calls held by a latch must be released before that.
  return callers;
}

// Whether `part` of the progress holds again within two seconds of looks.
bool progressReturns(Server& server, std::chrono::milliseconds stuckAfter, bool Server::Progress::*part) {
  for (int look = 0; look < 100; ++look) {
    // Sleeping before the look gives a probe posted by the previous look time to run.
    std::this_thread::sleep_for(20ms);
    // The member pointer picks the flag to wait for, so both wedge tests share this loop.
    if (server.lookForProgress(stuckAfter).*part) return true;
  }
  return false;
}

TEST(WatchdogProgress, AnIdleServerMoves) {
  Latch latch;
  RunningServer running(twoCallThreads(), {wedgeClass(latch)});
  // Includes the very first look, which has no earlier one to compare with; an empty call pool
  // must not be taken for a stuck one.
  for (int look = 0; look < 5; ++look) {
    std::this_thread::sleep_for(20ms);
    const auto progress = running.server.lookForProgress(1s);
    EXPECT_TRUE(progress.networkAnswers);
    EXPECT_TRUE(progress.callsMove);
  }
}

TEST(WatchdogProgress, NetworkThreadsThatNeverReturnStopTheProgress) {
  Latch latch;
  RunningServer running(twoCallThreads(), {wedgeClass(latch)});
  // One Stall call for each network thread is needed; with one fewer, a free thread could still
  // answer the probe.
  const int threads = static_cast<int>(running.server.networkThreadCount());
  {
    auto callers = callAtOnce(running.server.httpPort(), "Stall", threads);
    ASSERT_TRUE(latch.waitForHolders(threads));
    running.server.lookForProgress(1s);  // posts a probe no thread can run
    std::this_thread::sleep_for(100ms);
    // About 100 ms have passed, far less than the 1s given, so an unanswered probe counts against
    // the network threads without waiting for that time. The second look shows that asking again
    // does not reset the verdict.
    EXPECT_FALSE(running.server.lookForProgress(1s).networkAnswers);
    EXPECT_FALSE(running.server.lookForProgress(1s).networkAnswers);
    // Must come before the scope ends, where the jthreads join.
    latch.release();
  }
  // Free again: the probe runs, and the looks after it see it answered.
  EXPECT_TRUE(progressReturns(running.server, 1s, &Server::Progress::networkAnswers));
}

TEST(WatchdogProgress, AFullPoolThatFinishesNothingStopsTheProgressOnceItWasStuckLongEnough) {
  Latch latch;
  RunningServer running(twoCallThreads(), {wedgeClass(latch)});
  {
    auto callers = callAtOnce(running.server.httpPort(), "Hold", 2);
    ASSERT_TRUE(latch.waitForHolders(2));
    EXPECT_TRUE(running.server.lookForProgress(300ms).callsMove) << "not stuck for long yet";
    // 400 ms exceeds the 300 ms allowed, so the same two calls that were tolerated a moment ago
    // now count as stuck.
    std::this_thread::sleep_for(400ms);
    const auto progress = running.server.lookForProgress(300ms);
    EXPECT_FALSE(progress.callsMove);
    EXPECT_TRUE(progress.networkAnswers) << "the network threads are free";
    latch.release();
  }
  EXPECT_TRUE(progressReturns(running.server, 300ms, &Server::Progress::callsMove));
}

TEST(WatchdogProgress, ABusyPoolThatKeepsFinishingCallsMoves) {
  Latch latch;
  RunningServer running(twoCallThreads(), {wedgeClass(latch)});
  const auto port = running.server.httpPort();
  std::atomic<bool> done{false};
  std::vector<std::jthread> callers;
  // Four callers for two call threads keep calls waiting. Each Slow call takes about 30 ms, so the
  // full pool still finishes several within the 250 ms allowed.
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([port, &done] {
      // The cap ends the load by itself should done never be set; 200 calls per caller last well
      // beyond the 15 looks.
      for (int call = 0; call < 200 && !done; ++call) {
        httpGet(port, "/datasnap/rest/TWedge/Slow", {{"Authorization", goodCredentials()}});
      }
    });
  }
  // Counts the looks that found all call threads busy. Progress is trivially true for a pool with
  // a free thread, so at least one such look is required.
  int full = 0;
  for (int look = 0; look < 15; ++look) {
    std::this_thread::sleep_for(100ms);
    const auto calls = running.server.figures().calls;
    if (calls.busy == static_cast<std::int64_t>(calls.threads)) ++full;
    const auto progress = running.server.lookForProgress(250ms);
    EXPECT_TRUE(progress.callsMove) << "look " << look;
    EXPECT_TRUE(progress.networkAnswers) << "look " << look;
  }
  // Stops the callers before their jthreads join at the end of the test.
  done = true;
  EXPECT_GT(full, 0) << "the pool was never full: the load did not test anything";
}

TEST(ServerFigures, CountTheCallPoolAndTheConnections) {
  RunningServer running;
  const auto port = running.server.httpPort();
  for (int i = 0; i < 3; ++i) httpGet(port, "/datasnap/rest/TProbe/Echo/a/b", {{"Authorization", goodCredentials()}});
  // A call counts as finished when its thread lets go of it, a moment after
  // its answer went out.
  auto figures = running.server.figures();
  // Waits up to one second, 100 looks of 10 ms, and stops as soon as the third call is counted.
  for (int look = 0; look < 100 && figures.calls.finished < 3; ++look) {
    std::this_thread::sleep_for(10ms);
    figures = running.server.figures();
  }
  EXPECT_EQ(figures.calls.threads, 4u);
  EXPECT_GE(figures.calls.finished, 3u);
  EXPECT_EQ(figures.calls.queued, 0);
  EXPECT_EQ(figures.sessions, 3u) << "each call with credentials made a session";
  EXPECT_GT(figures.bodyBudgetBytes, 0u);
}

}  // namespace
}  // namespace korvo::platform::datasnap::testing
