// A kept cloud connection against a peer that misbehaves between two calls,
// over both transports: what the second call answers, and how many
// connections the peer had to accept for it. Only a connection that died
// before any byte of its reply may have its request sent again.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <thread>

#include "cloud/cloud_link_pool.h"
#include "cloud/conexao_datasnap.h"
#include "cloud/server_methods_client.h"
#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"
#include "platform/net/network_error.h"
#include "tests/support/raw_server.h"

namespace korvo::cloud::kept_connection_test {
namespace {

using korvo::testing::RawServer;
using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace proto = platform::datasnap::tcp_protocol;

// What the peer does after answering the first call on its first connection.
enum class Then {
  closesWhileIdle,    // closes the connection
  diesBeforeReply,    // reads the next request and closes without a byte
  diesMidReply,       // reads it and sends half a reply
  sendsUnaskedBytes,  // sends a second, unasked reply at once
  hangs,              // reads it and never answers
};

// One request read from the client; false when the connection ended.
bool readRequest(CloudTransport transport, RawServer::Socket& socket, std::string& kind) {
  boost::system::error_code ec;
  if (transport == CloudTransport::Rest) {
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos) {
      asio::read(socket, asio::buffer(&c, 1), ec);
      if (ec) return false;
      head += c;
    }
    const auto at = head.find("Content-Length: ");
    std::string body(at == std::string::npos ? 0 : std::stoul(head.substr(at + 16)), '\0');
    asio::read(socket, asio::buffer(body), ec);
    kind = "execute";
    return !ec;
  }
  std::array<unsigned char, proto::kLengthBytes> length{};
  asio::read(socket, asio::buffer(length), ec);
  if (ec) return false;
  std::string payload(proto::decodeLength(length), '\0');
  asio::read(socket, asio::buffer(payload), ec);
  if (ec) return false;
  const auto message = proto::parseClientMessage(payload);
  kind = std::holds_alternative<proto::ConnectMessage>(message)   ? "connect"
         : std::holds_alternative<proto::PrepareMessage>(message) ? "prepare"
                                                                  : "execute";
  return true;
}

// The whole reply to a request of `kind` whose answer is `text`.
std::string replyTo(CloudTransport transport, const std::string& kind, const std::string& text) {
  if (transport == CloudTransport::Rest) {
    const auto body = "{\"result\":[\"" + text + "\"]}";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  }
  if (kind == "connect") return proto::frame(proto::connectedReply("S"));
  if (kind == "prepare")
    return proto::frame(R"({"result":[{"name":"f","direction":"in"},{"name":"","direction":"return"}]})");
  return proto::frame(proto::resultReply(text));
}

// Answers every request of its first connection "one" until the first call
// was answered, then does what `then` says; every later connection answers
// "two". Counts the calls' requests (executions) that reached it.
class Peer {
 public:
  Peer(CloudTransport transport, Then then)
      : transport_(transport), then_(then), server_([this](RawServer::Socket& s) { serve(s); }) {}

  std::uint16_t port() const { return server_.port(); }
  int accepted() const { return server_.accepted(); }
  int executions() const { return executions_; }

 private:
  void serve(RawServer::Socket& socket) {
    if (connections_++ > 0) return answerEveryRequest(socket, "two");
    if (answerUntilTheFirstCall(socket)) misbehave(socket);
  }

  // The login and the prepare (over TCP) and the first call, answered "one";
  // false when the connection ended first.
  bool answerUntilTheFirstCall(RawServer::Socket& socket) {
    std::string kind;
    while (readRequest(transport_, socket, kind)) {
      if (kind == "execute") ++executions_;
      boost::system::error_code ignored;
      asio::write(socket, asio::buffer(replyTo(transport_, kind, "one")), ignored);
      if (kind == "execute") return true;
    }
    return false;
  }

  void answerEveryRequest(RawServer::Socket& socket, const std::string& text) {
    std::string kind;
    while (readRequest(transport_, socket, kind)) {
      if (kind == "execute") ++executions_;
      boost::system::error_code ignored;
      asio::write(socket, asio::buffer(replyTo(transport_, kind, text)), ignored);
    }
  }

  void misbehave(RawServer::Socket& socket) {
    boost::system::error_code ignored;
    if (then_ == Then::closesWhileIdle) return;
    if (then_ == Then::sendsUnaskedBytes) {
      asio::write(socket, asio::buffer(replyTo(transport_, "execute", "stale")), ignored);
      return answerEveryRequest(socket, "two");
    }
    // The second call's request on this connection.
    std::string kind;
    if (!readRequest(transport_, socket, kind)) return;
    ++executions_;
    if (then_ == Then::diesMidReply) {
      const auto reply = replyTo(transport_, kind, "two");
      asio::write(socket, asio::buffer(reply.substr(0, reply.size() / 2)), ignored);
    } else if (then_ == Then::hangs) {
      RawServer::holdSilently(socket, 3s);
    }
    // diesBeforeReply: closed without a byte.
  }

  CloudTransport transport_;
  Then then_;
  std::atomic<int> connections_{0};
  std::atomic<int> executions_{0};
  RawServer server_;
};

struct Case {
  const char* name;
  Then then;
  bool secondCallAnswers;  // "two"; otherwise it fails
  int connectionsForTwo;   // accepted once the second call ended
  int executionsForTwo;    // requests of the two calls that reached the peer
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KeptConnection : public ::testing::TestWithParam<std::tuple<CloudTransport, Case>> {
 protected:
  CloudTransport transport() const { return std::get<0>(GetParam()); }
  const Case& scenario() const { return std::get<1>(GetParam()); }

  CloudConnectionOptions options() const {
    CloudConnectionOptions options;
    options.transport = transport();
    options.timeout = 1000ms;
    options.poolSize = 4;
    return options;
  }

  // One call as a balance method makes it: open, ask, close.
  static std::string ask(ConexaoMongoWebService& connection) {
    connection.Open();
    TServerMethodsClient client(connection.DBXConnection());
    auto answer = client.FindDocumentCategoriaFinanceiraSaldo("{}");
    connection.Close();
    return answer;
  }
};

TEST_P(KeptConnection, OnlyARequestThatGotNoByteOfItsReplyIsSentAgain) {
  Peer peer(transport(), scenario().then);
  auto pool = std::make_shared<CloudLinkPool>(options());
  ConexaoMongoWebService connection(options(), pool);
  connection.SetParam("HostName", "127.0.0.1");
  connection.SetParam("Port", std::to_string(peer.port()));

  EXPECT_EQ(ask(connection), "one");
  std::this_thread::sleep_for(50ms);  // lets a close reach the client first
  const auto started = std::chrono::steady_clock::now();
  if (scenario().secondCallAnswers) {
    EXPECT_EQ(ask(connection), "two");
  } else {
    EXPECT_THROW(ask(connection), platform::net::NetworkError);
    connection.Close();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "longer than the time-out";
  EXPECT_EQ(peer.accepted(), scenario().connectionsForTwo);
  EXPECT_EQ(peer.executions(), scenario().executionsForTwo);

  // Whatever happened, the next call is answered, on a new connection when
  // the first one failed.
  EXPECT_EQ(ask(connection), "two");
  EXPECT_EQ(peer.accepted(), 2);
  const auto figures = pool->figures();
  EXPECT_EQ(figures.open, 1u);
  EXPECT_EQ(figures.connections, 2u) << "the pool's count of what the peer accepted";
  EXPECT_EQ(figures.resent, scenario().executionsForTwo > 2 ? 1u : 0u);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<CloudTransport, Case>>& info) {
  return std::string(std::get<0>(info.param) == CloudTransport::Rest ? "Rest" : "Tcp") + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Peers, KeptConnection,
    ::testing::Combine(::testing::Values(CloudTransport::Rest, CloudTransport::Tcp),
                       ::testing::Values(Case{"ClosesWhileIdle", Then::closesWhileIdle, true, 2, 2},
                                         Case{"DiesBeforeReply", Then::diesBeforeReply, true, 2, 3},
                                         Case{"DiesMidReply", Then::diesMidReply, false, 1, 2},
                                         Case{"SendsUnaskedBytes", Then::sendsUnaskedBytes, true, 2, 2},
                                         Case{"Hangs", Then::hangs, false, 1, 2})),
    caseName);

// A REST peer that gives a session with its first reply and then hangs:
// ending the kept connection's session at the pool's end must not hold the
// program's stop for the whole time-out.
TEST(KeptConnectionAtTheEnd, AServerThatHangsOnTheEndOfItsSessionsHoldsThePoolsEndASecondAtMost) {
  RawServer peer([](RawServer::Socket& socket) {
    std::string kind;
    if (!readRequest(CloudTransport::Rest, socket, kind)) return;
    const std::string body = R"({"result":["one"]})";
    boost::system::error_code ec;
    asio::write(socket,
                asio::buffer("HTTP/1.1 200 OK\r\nPragma: dssession=S1,dssessionexpires=1200000\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body),
                ec);
    RawServer::holdSilently(socket, 15s);
  });
  CloudConnectionOptions options;
  options.timeout = 10s;
  auto pool = std::make_shared<CloudLinkPool>(options);
  {
    ConexaoMongoWebService connection(options, pool);
    connection.SetParam("HostName", "127.0.0.1");
    connection.SetParam("Port", std::to_string(peer.port()));
    connection.Open();
    TServerMethodsClient client(connection.DBXConnection());
    EXPECT_EQ(client.FindDocumentCategoriaFinanceiraSaldo("{}"), "one");
  }
  ASSERT_EQ(pool->figures().idle, 1u);
  const auto started = std::chrono::steady_clock::now();
  pool.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the whole time-out";
}

}  // namespace
}  // namespace korvo::cloud::kept_connection_test
