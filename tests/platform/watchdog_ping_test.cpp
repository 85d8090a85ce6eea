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

TEST(WatchdogPing, GoesOutWhileTheServiceMovesAndStopsWhileItDoesNot) {
  ServiceApplication::blockControlSignals();
  korvo::testing::TempDir scratch;
  const auto socketPath = (scratch.path() / "notify").string();
  NotifySocket manager(socketPath);
  ::setenv("NOTIFY_SOCKET", socketPath.c_str(), 1);
  ::setenv("WATCHDOG_USEC", "100000", 1);  // a ping every 50 ms
  ::unsetenv("WATCHDOG_PID");

  Handlers handlers;
  ServiceApplication application("watchdog-test");
  int code = -1;
  std::thread service([&] { code = application.run(handlers); });

  EXPECT_GE(manager.pingsDuring(600ms), 5);
  EXPECT_GE(manager.others, 1) << "READY=1 came too";

  handlers.progress = false;
  manager.pingsDuring(100ms);  // one already under way may still arrive
  EXPECT_EQ(manager.pingsDuring(500ms), 0);

  handlers.progress = true;
  EXPECT_GE(manager.pingsDuring(500ms), 3);

  ::kill(::getpid(), SIGTERM);
  service.join();
  EXPECT_EQ(code, 0);
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");
}

TEST(WatchdogPing, NoneWithoutAWatchdogAsked) {
  ServiceApplication::blockControlSignals();
  korvo::testing::TempDir scratch;
  const auto socketPath = (scratch.path() / "notify").string();
  NotifySocket manager(socketPath);
  ::setenv("NOTIFY_SOCKET", socketPath.c_str(), 1);
  ::unsetenv("WATCHDOG_USEC");

  Handlers handlers;
  ServiceApplication application("watchdog-test");
  std::thread service([&] { application.run(handlers); });
  EXPECT_EQ(manager.pingsDuring(400ms), 0);
  ::kill(::getpid(), SIGTERM);
  service.join();
  ::unsetenv("NOTIFY_SOCKET");
}

}  // namespace
}  // namespace korvo::platform
