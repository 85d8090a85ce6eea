#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "platform/datasnap/tcp_client.h"
#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"
#include "tests/support/error_of.h"
#include "tests/support/raw_server.h"

namespace korvo::platform::datasnap {
namespace {

using korvo::testing::RawServer;
namespace asio = boost::asio;

TcpClientOptions shortOptions() {
  TcpClientOptions options;
  options.timeout = std::chrono::milliseconds(300);
  options.maxReplyBytes = 1024;
  return options;
}
const TcpClientOptions kShort = shortOptions();

// Reads one framed message from the client.
std::string readFrame(RawServer::Socket& socket) {
  std::array<unsigned char, tcp_protocol::kLengthBytes> length{};
  asio::read(socket, asio::buffer(length));
  // The four length bytes must be read first, since they size the buffer that the second read
  // fills completely.
  std::string payload(tcp_protocol::decodeLength(length), '\0');
  asio::read(socket, asio::buffer(payload));
  return payload;
}

using korvo::testing::errorOf;

TEST(TcpClientDeadlines, AServerThatNeverAnswersEndsTheConnectAfterTheTimeOut) {
  RawServer server([](RawServer::Socket& s) { RawServer::holdSilently(s); });
  const auto message = errorOf([&] { TcpClient("127.0.0.1", server.port(), "u", "p", kShort); });
  EXPECT_NE(message.find("no answer within 300 ms"), std::string::npos) << message;
}

TEST(TcpClientDeadlines, AServerThatStopsAnsweringEndsTheCallAfterTheTimeOut) {
  RawServer server([](RawServer::Socket& s) {
    // The login message is taken off the socket and answered, so the silence that follows hits
    // execute and not the constructor.
    readFrame(s);
    asio::write(s, asio::buffer(tcp_protocol::frame(tcp_protocol::connectedReply("S1"))));
    RawServer::holdSilently(s);
  });
  TcpClient client("127.0.0.1", server.port(), "u", "p", kShort);
  const auto message = errorOf([&] { client.execute("TServerMethods.Ping"); });
  EXPECT_NE(message.find("no answer within 300 ms"), std::string::npos) << message;
  // A late answer could be mistaken for the reply to the next call, so a timed-out client stays
  // closed and refuses further calls.
  EXPECT_FALSE(client.isOpen());
  EXPECT_THROW(client.execute("TServerMethods.Ping"), Error);
}

TEST(TcpClientLimits, AnAnnouncedReplyAboveTheCapIsRefusedBeforeAllocating) {
  RawServer server([](RawServer::Socket& s) {
    readFrame(s);
    // Four 0xff bytes decode to 4294967295, the size the error has to quote.
    const std::array<unsigned char, 4> huge{0xff, 0xff, 0xff, 0xff};
    asio::write(s, asio::buffer(huge));
    RawServer::holdSilently(s, std::chrono::seconds(2));
  });
  const auto message = errorOf([&] { TcpClient("127.0.0.1", server.port(), "u", "p", kShort); });
  EXPECT_NE(message.find("announces 4294967295 bytes"), std::string::npos) << message;
}

TEST(TcpClientLimits, AGarbageReplyIsAnError) {
  RawServer server([](RawServer::Socket& s) {
    readFrame(s);
    asio::write(s, asio::buffer(tcp_protocol::frame("\x01\x02not json")));
  });
  EXPECT_THROW(TcpClient("127.0.0.1", server.port(), "u", "p", kShort), Error);
}

TEST(TcpClientLimits, AClosedPortIsAConnectError) {
  // The port outlives the inner block while the server does not, which leaves a number that was
  // just free and has no listener.
  std::uint16_t port = 0;
  {
    RawServer server([](RawServer::Socket&) {});
    port = server.port();
  }
  const auto message = errorOf([&] { TcpClient("127.0.0.1", port, "u", "p", kShort); });
  EXPECT_NE(message.find("Cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << message;
}

}  // namespace
}  // namespace korvo::platform::datasnap
