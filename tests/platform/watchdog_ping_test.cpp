// The service application's watchdog pings, read where systemd would read
// them: a datagram socket named by NOTIFY_SOCKET. Its own executable, since
// the control signals must be blocked in every thread of the process.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/service_application.h"
#include "tests/support/notify_socket.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

using korvo::testing::NotifySocket;

using namespace std::chrono_literals;

class Handlers final : public ServiceHandlers {
 public:
  void start() override {}
  void stop() override {}
  void pause() override {}
  bool resume() override { return true; }
  bool makingProgress() override { return progress.load(); }

  std::atomic<bool> progress{true};
};

// The manager's socket in a scratch folder, named by NOTIFY_SOCKET for the
// test; the control signals are blocked before the service's threads start.
class WatchdogPing : public ::testing::Test {
 protected:
  WatchdogPing() { ServiceApplication::blockControlSignals(); }

  korvo::testing::TempDir scratch_;
  std::string socketPath_ = (scratch_.path() / "notify").string();
  NotifySocket manager_{socketPath_};
  korvo::testing::ScopedEnvironmentVariable notifySocket_{"NOTIFY_SOCKET", socketPath_};
  korvo::testing::ScopedEnvironmentVariable watchdogInterval_{"WATCHDOG_USEC"};
};

TEST_F(WatchdogPing, GoesOutWhileTheServiceMovesAndStopsWhileItDoesNot) {
  watchdogInterval_.set("100000");  // a ping every 50 ms
  ::unsetenv("WATCHDOG_PID");

  Handlers handlers;
  ServiceApplication application("watchdog-test");
  int code = -1;
  std::thread service([&] { code = application.run(handlers); });

  EXPECT_GE(manager_.pingsDuring(600ms), 5);
  EXPECT_GE(manager_.others, 1) << "READY=1 came too";

  handlers.progress = false;
  manager_.pingsDuring(100ms);  // one already under way may still arrive
  EXPECT_EQ(manager_.pingsDuring(500ms), 0);

  handlers.progress = true;
  EXPECT_GE(manager_.pingsDuring(500ms), 3);

  ::kill(::getpid(), SIGTERM);
  service.join();
  EXPECT_EQ(code, 0);
}

TEST_F(WatchdogPing, NoneWithoutAWatchdogAsked) {
  watchdogInterval_.unset();

  Handlers handlers;
  ServiceApplication application("watchdog-test");
  std::thread service([&] { application.run(handlers); });
  EXPECT_EQ(manager_.pingsDuring(400ms), 0);
  ::kill(::getpid(), SIGTERM);
  service.join();
}

}  // namespace
}  // namespace korvo::platform
