/*
 * Drives a server through start, stop and restart and checks what survives: the ports do, while
 * connections and HTTP sessions do not. Real TCP and HTTP clients on loopback observe it from
 * outside. Further tests cover a start that fails on a taken port, a stop that meets a running
 * call, and the values a server has before it is started. Most servers here take HTTP port 0, so
 * the chosen port can be read only after start().
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/datasnap/tcp_client.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

TEST(ServerLifecycle, StopAndStartListenAgainOnTheSamePorts) {
  Server server(loopbackSettings(), {probeClass()});
  server.setHttpPort(0);
  EXPECT_FALSE(server.running());
  server.start();
  EXPECT_TRUE(server.running());
  // The ports are noted while running, to show that a restart listens on the same ones and does
  // not have the system pick new ones.
  const auto tcpPort = server.tcpPort();
  const auto httpPort = server.httpPort();
  // Stays connected across the stop, so that its next call shows what becomes of open connections.
  TcpClient open("127.0.0.1", tcpPort, "korvo", "qelun7362=");
  EXPECT_EQ(httpGet(httpPort, "/datasnap/rest/DSAdmin/GetPlatformName/", {{"Authorization", goodCredentials()}}).status,
            200U);

  server.stop();
  EXPECT_FALSE(server.running());
  EXPECT_THROW(open.execute("TProbe.Instance"), Error);  // stop closed the connection
  EXPECT_THROW(TcpClient("127.0.0.1", tcpPort, "korvo", "qelun7362="), Error);

  server.start();
  EXPECT_EQ(server.tcpPort(), tcpPort);
  EXPECT_EQ(server.httpPort(), httpPort);
  TcpClient again("127.0.0.1", tcpPort, "korvo", "qelun7362=");
  EXPECT_EQ(again.execute("DSAdmin.GetPlatformName"), "Linux");
  EXPECT_EQ(httpGet(httpPort, "/datasnap/rest/DSAdmin/GetPlatformName/", {{"Authorization", goodCredentials()}}).status,
            200U);
}

TEST(ServerLifecycle, StopEndsHttpSessions) {
  RunningServer running;
  auto first =
      httpGet(running.server.httpPort(), "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
  running.server.stop();
  running.server.start();
  // Sends the old session id without credentials, so the 403 can come only from the session being
  // gone.
  auto later = httpGet(running.server.httpPort(), "/datasnap/rest/TProbe/Instance/",
                       {{"Pragma", "dssession=" + sessionOf(first)}});
  EXPECT_EQ(later.status, 403U);
}

TEST(ServerLifecycle, ATakenPortFailsStartWithTheSystemMessage) {
  RunningServer holder;
  Server server(loopbackSettings(), {probeClass()});
  server.setHttpPort(holder.server.httpPort());
  try {
    server.start();
    // FAIL returns from the test, so the checks after the try block run only when start() threw.
    FAIL() << "start succeeded on a taken port";
  } catch (const Error& e) {
    // Looks for part of the system's text for an address already in use, so the operator learns
    // the reason.
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(server.running());
  server.setHttpPort(0);
  server.start();  // nothing stayed bound from the failed attempt
  EXPECT_TRUE(server.running());
}

TEST(ServerLifecycle, StopWaitsForACallInProgressOnlyUpToItsBound) {
  auto settings = loopbackSettings();
  // Far below the time the call is held, as the test releases the gate only after stop() has
  // returned.
  settings.set(setting::kRemoteStopWaitMs, "200");
  Server server(settings, {probeClass()});
  server.setHttpPort(0);
  server.start();
  std::thread caller([port = server.tcpPort()] {
    TcpClient client("127.0.0.1", port, "korvo", "qelun7362=");
    EXPECT_THROW(client.execute("TProbe.Hold"), Error);  // the stop closes the connection
  });
  {
    // Waits until the call is inside its method; a stop that came earlier would meet no call in
    // progress. The gate is shared with the probe class, hence the lock.
    std::unique_lock lock(probeGate.mutex);
    ASSERT_TRUE(probeGate.changed.wait_for(lock, std::chrono::seconds(5), [] { return probeGate.holding > 0; }));
  }
  server.stop();  // returns although the call still holds
  EXPECT_FALSE(server.running());
  // Lets the held call finish on the server's side, after its caller has already lost the
  // connection.
  probeGate.release();
  caller.join();
  server.start();  // the held call's late answer does not disturb a new start
  TcpClient client("127.0.0.1", server.tcpPort(), "korvo", "qelun7362=");
  EXPECT_EQ(client.execute("TProbe.Hold"), "held");
}

TEST(ServerLifecycle, TheHostNameIsKept) {
  Server server(loopbackSettings(), {probeClass()});
  server.setHostName("SRV01");
  EXPECT_EQ(server.hostName(), "SRV01");
}

// Empty settings and no start(), so these are the configured defaults and nothing is bound to the
// ports.
TEST(ServerLifecycle, DefaultPortsAreTheDataSnapOnes) {
  Settings settings;
  Server server(settings, {});
  EXPECT_EQ(server.tcpPort(), 211);
  EXPECT_EQ(server.httpPort(), 8080);
}

}  // namespace
}  // namespace korvo::platform::datasnap
