/*
 * Runs a real server on loopback and drives it with the real TCP client, and with raw sockets
 * where the client would never send such bytes. The fixture starts a fresh server for a test and
 * hands out logged-in connections. The probe class makes the server's handling of objects visible:
 * Instance tells objects apart, Count shows the state kept in one object, and probeObjectsAlive
 * shows when an object is released.
 */
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "platform/datasnap/tcp_client.h"
#include "platform/datasnap/tcp_codec.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

class TcpServerTest : public ::testing::Test {
 protected:
  std::uint16_t port() const { return running_.server.tcpPort(); }
  TcpClient connect() { return TcpClient("127.0.0.1", port(), "korvo", "qelun7362="); }
  // A member of the fixture, so a test starts with its own server and no connections left from the
  // test before.
  RunningServer running_;
};

struct TcpLoginCase {
  const char* user;
  const char* password;
};

// GoogleTest finds this overload through the type's namespace. The brackets make the trailing
// spaces in some cases visible in the test's output.
void PrintTo(const TcpLoginCase& c, std::ostream* out) { *out << "[" << c.user << "][" << c.password << "]"; }

class TcpLoginTest : public TcpServerTest, public ::testing::WithParamInterface<TcpLoginCase> {};

TEST_P(TcpLoginTest, WrongCredentialsAreRefusedAndNoObjectIsMade) {
  // The counter is shared by the whole process, so the tests compare it with its value at the
  // start and not with zero.
  const int before = probeObjectsAlive;
  EXPECT_THROW(TcpClient("127.0.0.1", port(), GetParam().user, GetParam().password), Error);
  EXPECT_EQ(probeObjectsAlive, before);
}

// The cases differ from the valid login in letter case, in a trailing space or by being empty, so
// trimming or case folding on the server would let one through.
INSTANTIATE_TEST_SUITE_P(Credentials, TcpLoginTest,
                         ::testing::Values(TcpLoginCase{"Korvo", "qelun7362="}, TcpLoginCase{"korvo ", "qelun7362="},
                                           TcpLoginCase{"", ""}, TcpLoginCase{"korvo", ""},
                                           TcpLoginCase{"korvo", "qelun7362= "}));

TEST_F(TcpServerTest, TheRightCredentialsConnect) {
  auto client = connect();
  EXPECT_FALSE(client.sessionId().empty());
  EXPECT_EQ(client.execute("TProbe.Echo", {"a/b", "ç"}), "a/b|ç");
}

TEST_F(TcpServerTest, ASecondCallOnOneConnectionReusesItsObject) {
  auto client = connect();
  const auto first = client.execute("TProbe.Instance");
  EXPECT_EQ(client.execute("TProbe.Instance"), first);
  // Count increments a member of the probe object, so "2" can come back only if both calls reached
  // the same object.
  EXPECT_EQ(client.execute("TProbe.Count"), "1");
  EXPECT_EQ(client.execute("TProbe.Count"), "2");
}

TEST_F(TcpServerTest, TwoClientsCallingAtOnceGetTwoObjects) {
  std::string first;
  std::string second;
  // The temporary client lives until the end of the statement, so the answer is copied into first
  // before the connection closes. The two threads write to different strings, and these are read
  // after both joins.
  std::thread a([&] { first = *connect().execute("TProbe.Instance"); });
  std::thread b([&] { second = *connect().execute("TProbe.Instance"); });
  a.join();
  b.join();
  EXPECT_NE(first, second);
}

TEST_F(TcpServerTest, ClosingTheConnectionReleasesTheObject) {
  const int before = probeObjectsAlive;
  {
    auto client = connect();
    client.execute("TProbe.Instance");
    EXPECT_EQ(probeObjectsAlive, before + 1);
  }
  // The server notices the closed connection in its own time, so this polls for up to 500 times 10
  // ms, five seconds, and stops as soon as the count is back.
  for (int i = 0; i < 500 && probeObjectsAlive != before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(probeObjectsAlive, before);
}

TEST_F(TcpServerTest, PrepareReportsParametersWithTheReturnValueLast) {
  auto client = connect();
  auto parameters = client.prepare("TProbe.Echo");
  ASSERT_EQ(parameters.size(), 3U);
  EXPECT_EQ(parameters[0].name, "A");
  EXPECT_EQ(parameters[1].name, "B");
  EXPECT_EQ(parameters[2].direction, "return");
  // updateStore has one input and returns nothing, so no "return" entry is added.
  EXPECT_EQ(client.prepare("TProbe.updateStore").size(), 1U);
}

TEST_F(TcpServerTest, ErrorsComeBackWithTheServersMessageAndTheConnectionStays) {
  auto client = connect();
  try {
    client.execute("TProbe.Fail", {"why"});
    // Records the failure and leaves the test; without it, a call that raised nothing would pass
    // unnoticed.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Probe failure: why");
  }
  EXPECT_THROW(client.execute("TProbe.Nothing"), Error);
  EXPECT_THROW(client.execute("TNothing.Instance"), Error);
  EXPECT_THROW(client.execute("TProbe.Echo", {"one"}), Error);
  EXPECT_THROW(client.prepare("TProbe.Nothing"), Error);
  // After five refused requests the same connection still answers. A procedure gives nullopt,
  // which differs from an empty text.
  EXPECT_EQ(client.execute("TProbe.updateStore", {"x"}), std::nullopt);
  EXPECT_EQ(client.execute("DSAdmin.GetPlatformName"), "Linux");
}

TEST(TcpHostile, CommandsBeforeConnectAndOversizedMessagesClose) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxBodyBytes, "1024");
  RunningServer running(settings);
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), running.server.tcpPort()});
  // Skips the login by writing an execute message as the first thing on the socket, which
  // TcpClient cannot do. The server should send one error reply and then close.
  boost::asio::write(socket,
                     boost::asio::buffer(tcp_protocol::frame(tcp_protocol::executeMessage("TProbe.Instance", {}))));
  std::array<unsigned char, 4> length{};
  boost::asio::read(socket, boost::asio::buffer(length));
  std::string reply(tcp_protocol::decodeLength(length), '\0');
  boost::asio::read(socket, boost::asio::buffer(reply));
  EXPECT_TRUE(tcp_protocol::parseReply(reply).isError);
  boost::system::error_code ec;
  boost::asio::read(socket, boost::asio::buffer(length), ec);
  EXPECT_TRUE(ec);  // closed

  TcpClient client("127.0.0.1", running.server.tcpPort(), "korvo", "qelun7362=");
  // The first argument alone has 2048 characters, twice the 1024 bytes set above.
  EXPECT_THROW(client.execute("TProbe.Echo", {std::string(2048, 'x'), "y"}), Error);
}

// A TCP session lives as long as its connection: quiet longer than the HTTP
// session time-out, it still answers with the same object.
TEST(TcpIdle, AQuietConnectionOutlivesTheSessionTimeOut) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteSessionTimeoutMs, "200");
  settings.set(setting::kRemoteProbationTimeoutMs, "200");
  settings.set(setting::kRemoteIdleTimeoutMs, "200");
  RunningServer running(settings);
  TcpClient client("127.0.0.1", running.server.tcpPort(), "korvo", "qelun7362=");
  const auto first = client.execute("TProbe.Instance");
  // 800 ms is four times each of the 200 ms time-outs, so a session bound by one of them would be
  // gone by the second call.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(client.execute("TProbe.Instance"), first);
}

TEST(TcpIdle, AConnectionThatNeverLogsInIsClosedAtTheFirstRequestTimeOut) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteFirstRequestTimeoutMs, "200");
  RunningServer running(settings);
  RawConnection connection(running.server.tcpPort());
  // An empty text means the server closed without sending anything; a connection still open after
  // five seconds would give "<timeout>".
  EXPECT_EQ(connection.readUntilClosed(), "");
}

}  // namespace
}  // namespace korvo::platform::datasnap
