// Callers who never authenticate must not lock out callers who do: a full
// table (or a full share of one client address) closes the connection idle
// longest among those whose caller has not authenticated, never one whose
// caller has, and so never one with a session.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "platform/datasnap/tcp_client.h"
#include "platform/descriptor_limit.h"
#include "platform/file_descriptor.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

// A loopback connection from a chosen source address (every 127.x.y.z is
// this machine), so that tests can stand for several client addresses.
// Reads give up after five seconds, so a server that fails to close cannot
// hang a test.
class LoopbackSocket {
 public:
  LoopbackSocket(std::uint16_t port, const char* source) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!fd_) throw Error("socket: " + std::string(std::strerror(errno)));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      throw Error("bind " + std::string(source) + ": " + std::strerror(errno));
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      throw Error("connect: " + std::string(std::strerror(errno)));
    }
    timeval timeout{5, 0};
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }

  void send(const std::string& bytes) { ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // What arrives until `marker` (or until the server closes, or five
  // seconds); at least one byte.
  std::string readUntil(const std::string& marker) {
    std::string received;
    char c = 0;
    do {
      if (::recv(fd_.get(), &c, 1, 0) != 1) break;
      received.push_back(c);
    } while (received.find(marker) == std::string::npos);
    return received;
  }

  // True when the server closes (or resets) the connection without a word.
  bool closedByServer() {
    char c = 0;
    const auto got = ::recv(fd_.get(), &c, 1, 0);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  FileDescriptor fd_;
};

std::string keepAliveCall(const std::string& target, const std::string& extraHeaders = {}) {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + goodCredentials() + "\r\n" + extraHeaders +
         "\r\n";
}

// An answer's status line and header, read off a keep-alive connection with
// its body, so that the next answer starts clean.
std::string answerHeader(LoopbackSocket& socket) {
  auto header = socket.readUntil("\r\n\r\n");
  const auto length = header.find("Content-Length: ");
  if (length != std::string::npos) {
    const auto bytes = std::stoul(header.substr(length + 16));
    for (std::size_t i = 0; i < bytes; ++i) socket.readUntil("");
  }
  return header;
}

// Waits (bounded) until the server holds `count` connections.
void awaitConnections(const Server& server, std::size_t count) {
  for (int i = 0; i < 3000 && server.connectionCount() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(server.connectionCount(), count);
}

Settings roomSettings(const char* maxConnections, const char* perAddress) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxConnections, maxConnections);
  settings.set(setting::kRemoteMaxConnectionsPerAddress, perAddress);
  return settings;
}

TEST(ConnectionRoom, AFullTableClosesTheOldestConnectionThatNeverSentARequest) {
  RunningServer running(roomSettings("2", "100"));
  const auto port = running.server.httpPort();
  LoopbackSocket oldest(port, "127.0.0.1");
  awaitConnections(running.server, 1);
  LoopbackSocket younger(port, "127.0.0.1");
  awaitConnections(running.server, 2);

  LoopbackSocket caller(port, "127.0.0.1");
  caller.send(keepAliveCall("/datasnap/rest/DSAdmin/GetPlatformName/"));
  EXPECT_EQ(answerHeader(caller).rfind("HTTP/1.1 200", 0), 0U);
  EXPECT_TRUE(oldest.closedByServer());
  // The younger idle connection goes next, for the next newcomer.
  LoopbackSocket next(port, "127.0.0.1");
  EXPECT_TRUE(younger.closedByServer());
}

TEST(ConnectionRoom, AuthenticatedConnectionsStayWhileAnsweredAnonymousOnesMakeRoom) {
  RunningServer running(roomSettings("2", "100"));
  const auto port = running.server.httpPort();
  LoopbackSocket first(port, "127.0.0.1");
  first.send(keepAliveCall("/datasnap/rest/TProbe/Instance/"));
  const auto firstHeader = answerHeader(first);
  ASSERT_EQ(firstHeader.rfind("HTTP/1.1 200", 0), 0U);
  LoopbackSocket anonymous(port, "127.0.0.1");
  anonymous.send("GET /missing.zip HTTP/1.1\r\nHost: x\r\n\r\n");  // no credentials needed: 404
  ASSERT_EQ(answerHeader(anonymous).rfind("HTTP/1.1 404", 0), 0U);

  LoopbackSocket newcomer(port, "127.0.0.1");
  EXPECT_TRUE(anonymous.closedByServer());
  newcomer.send(keepAliveCall("/datasnap/rest/DSAdmin/GetPlatformName/"));
  EXPECT_EQ(answerHeader(newcomer).rfind("HTTP/1.1 200", 0), 0U);
  // Both slots now hold callers who logged in: the next newcomer is refused.
  LoopbackSocket refused(port, "127.0.0.1");
  EXPECT_TRUE(refused.closedByServer());
  // The session's connection still answers.
  const auto pragma = firstHeader.find("dssession=");
  ASSERT_NE(pragma, std::string::npos);
  const auto id = firstHeader.substr(pragma + 10, firstHeader.find(',', pragma) - pragma - 10);
  first.send("GET /datasnap/rest/TProbe/Instance/ HTTP/1.1\r\nHost: x\r\nPragma: dssession=" + id + "\r\n\r\n");
  EXPECT_EQ(answerHeader(first).rfind("HTTP/1.1 200", 0), 0U);
  EXPECT_EQ(running.server.figures().httpConnectionsEvicted, 1U);
  EXPECT_EQ(running.server.figures().httpConnectionsRefused, 1U);
}

TEST(ConnectionRoom, AnAnonymousConnectionIsKeptOnlyForTheFirstRequestTimeBetweenRequests) {
  auto settings = roomSettings("100", "100");
  settings.set(setting::kRemoteFirstRequestTimeoutMs, "300");
  RunningServer running(settings);
  LoopbackSocket anonymous(running.server.httpPort(), "127.0.0.1");
  anonymous.send("GET /missing.zip HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_EQ(answerHeader(anonymous).rfind("HTTP/1.1 404", 0), 0U);
  // Closed well before the five seconds the socket waits, and the
  // two minutes an authenticated caller is kept.
  EXPECT_TRUE(anonymous.closedByServer());
}

TEST(ConnectionRoom, OneAddressFillsOnlyItsOwnShare) {
  RunningServer running(roomSettings("100", "2"));
  const auto port = running.server.httpPort();
  // Two idle connections from one address: a third from it displaces the oldest.
  LoopbackSocket idleOldest(port, "127.0.0.2");
  LoopbackSocket idleYounger(port, "127.0.0.2");
  awaitConnections(running.server, 2);
  LoopbackSocket third(port, "127.0.0.2");
  EXPECT_TRUE(idleOldest.closedByServer());
  // Once that address holds two connections that logged in, its next one is refused...
  idleYounger.send(keepAliveCall("/datasnap/rest/DSAdmin/GetPlatformName/"));
  ASSERT_EQ(answerHeader(idleYounger).rfind("HTTP/1.1 200", 0), 0U);
  third.send(keepAliveCall("/datasnap/rest/DSAdmin/GetPlatformName/"));
  ASSERT_EQ(answerHeader(third).rfind("HTTP/1.1 200", 0), 0U);
  LoopbackSocket refused(port, "127.0.0.2");
  EXPECT_TRUE(refused.closedByServer());
  // ...while another address is served.
  LoopbackSocket other(port, "127.0.0.1");
  other.send(keepAliveCall("/datasnap/rest/DSAdmin/GetPlatformName/"));
  EXPECT_EQ(answerHeader(other).rfind("HTTP/1.1 200", 0), 0U);
}

TEST(ConnectionRoom, TcpConnectionsThatNeverLoggedInMakeRoomAndSessionsStay) {
  RunningServer running(roomSettings("2", "100"));
  const auto port = running.server.tcpPort();
  TcpClient session("127.0.0.1", port, "korvo", "qelun7362=");
  const auto object = session.execute("TProbe.Instance");
  LoopbackSocket idle(port, "127.0.0.1");
  awaitConnections(running.server, 2);

  TcpClient newcomer("127.0.0.1", port, "korvo", "qelun7362=");
  EXPECT_EQ(newcomer.execute("TProbe.Echo", {"a", "b"}), MethodResult("a|b"));
  EXPECT_TRUE(idle.closedByServer());
  EXPECT_EQ(session.execute("TProbe.Instance"), object);
  // Both slots now hold sessions: a newcomer is refused, the sessions stay.
  LoopbackSocket refused(port, "127.0.0.1");
  EXPECT_TRUE(refused.closedByServer());
  EXPECT_EQ(session.execute("TProbe.Instance"), object);
}

struct CrowdCase {
  const char* name;
  const char* maxConnections;
  bool tcp;  // the legitimate caller's transport; the idle sockets wait on its port
};

void PrintTo(const CrowdCase& c, std::ostream* out) { *out << c.name; }

class IdleCrowd : public ::testing::TestWithParam<CrowdCase> {};

// 2,000 idle sockets from eight client addresses (250 each, within the
// default share of one address). With the default table they all fit; with a
// table of exactly 2,000 it is full and the caller displaces the oldest.
TEST_P(IdleCrowd, ALegitimateCallIsAnsweredWhileTwoThousandIdleSocketsAreOpen) {
  constexpr std::size_t kIdle = 2000;
  // Both ends of every socket live in this process.
  raiseDescriptorLimit(3 * kIdle + 256);
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxConnections, GetParam().maxConnections);
  RunningServer running(settings);
  const auto port = GetParam().tcp ? running.server.tcpPort() : running.server.httpPort();
  std::vector<std::unique_ptr<LoopbackSocket>> idle;
  idle.reserve(kIdle);
  for (std::size_t i = 0; i < kIdle; ++i) {
    const auto source = "127.0.0." + std::to_string(2 + i % 8);
    idle.push_back(std::make_unique<LoopbackSocket>(port, source.c_str()));
  }
  awaitConnections(running.server, kIdle);

  const auto began = std::chrono::steady_clock::now();
  if (GetParam().tcp) {
    TcpClient client("127.0.0.1", port, "korvo", "qelun7362=");
    EXPECT_EQ(client.execute("TProbe.Echo", {"a", "b"}), MethodResult("a|b"));
  } else {
    const auto answer = httpGet(port, "/datasnap/rest/TProbe/Echo/a/b/", {{"Authorization", goodCredentials()}});
    EXPECT_EQ(answer.status, 200U);
    EXPECT_EQ(answer.body, R"({"result":["a|b"]})");
  }
  const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began);
  // A figure to read, not a bound to assert: speed belongs to the benchmarks.
  std::cout << "[ figure ] " << GetParam().name << ": legitimate call answered in " << took.count() << " ms with "
            << kIdle << " idle sockets open\n";
  RecordProperty("legitimate_call_ms", std::to_string(took.count()));
}

// Eight addresses, each at its share, fill the whole table with connections
// that made an unauthenticated request (a 404 needs no credentials), read
// the answer and stay open; a caller from a ninth address is still served.
TEST(ConnectionRoom, AnAnonymousCrowdFromEightAddressesCannotLockOutACallerWithCredentials) {
  constexpr std::size_t kAddresses = 8;
  constexpr std::size_t kPerAddress = 256;
  raiseDescriptorLimit(2 * kAddresses * kPerAddress + 256);
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxConnections, std::to_string(kAddresses * kPerAddress));
  settings.set(setting::kRemoteMaxConnectionsPerAddress, std::to_string(kPerAddress));
  // The crowd is kept however long it takes to gather, here.
  settings.set(setting::kRemoteFirstRequestTimeoutMs, "600000");
  RunningServer running(settings);
  const auto port = running.server.httpPort();
  std::vector<std::unique_ptr<LoopbackSocket>> crowd;
  crowd.reserve(kAddresses * kPerAddress);
  for (std::size_t i = 0; i < kAddresses * kPerAddress; ++i) {
    const auto source = "127.0.0." + std::to_string(10 + i % kAddresses);
    crowd.push_back(std::make_unique<LoopbackSocket>(port, source.c_str()));
    crowd.back()->send("GET /nope HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(answerHeader(*crowd.back()).rfind("HTTP/1.1 404", 0), 0U) << "connection " << i;
  }
  awaitConnections(running.server, kAddresses * kPerAddress);

  const auto began = std::chrono::steady_clock::now();
  LoopbackSocket caller(port, "127.0.0.20");
  caller.send(keepAliveCall("/datasnap/rest/TProbe/Echo/a/b/"));
  EXPECT_EQ(answerHeader(caller).rfind("HTTP/1.1 200", 0), 0U);
  const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began);
  std::cout << "[ figure ] legitimate call answered in " << took.count() << " ms beside " << crowd.size()
            << " anonymous connections\n";
  EXPECT_EQ(running.server.figures().httpConnectionsEvicted, 1U);
  EXPECT_EQ(running.server.figures().httpConnectionsRefused, 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdleCrowd,
    ::testing::Values(CrowdCase{"HttpWithRoomToSpare", "2048", false}, CrowdCase{"HttpWithAFullTable", "2000", false},
                      CrowdCase{"TcpWithRoomToSpare", "2048", true}, CrowdCase{"TcpWithAFullTable", "2000", true}),
    [](const ::testing::TestParamInfo<CrowdCase>& crowd) { return std::string(crowd.param.name); });

}  // namespace
}  // namespace korvo::platform::datasnap
