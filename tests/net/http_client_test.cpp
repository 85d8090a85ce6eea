/*
 * Drives the HTTP client against a small scripted server on the loopback address. Each test gives
 * the server a behaviour that reads a request head and answers, stalls, sends rubbish or drops the
 * connection, then checks the client's reply or error text and whether it still counts itself
 * connected. Credentials and the reuse of a connection are judged from the server's side, by the
 * heads it recorded and the connections it accepted.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <mutex>

#include "platform/base64.h"
#include "platform/error.h"
#include "platform/net/http_client.h"
#include "tests/support/error_of.h"
#include "tests/support/raw_server.h"

namespace korvo::platform::net {
namespace {

using korvo::testing::RawServer;
namespace asio = boost::asio;

// Reads one request's header block (and nothing of its body).
std::string readHead(RawServer::Socket& socket) {
  std::string head;
  char c = 0;
  // Reads byte by byte, so nothing after the blank line is taken from the socket. On a closed or
  // failed connection it returns what has arrived so far, which is empty if no request came; the
  // server loops use that as their end.
  while (head.find("\r\n\r\n") == std::string::npos) {
    boost::system::error_code ec;
    asio::read(socket, asio::buffer(&c, 1), ec);
    if (ec) break;
    head += c;
  }
  return head;
}

// The extra headers are placed directly before the blank line, so each must bring its own line
// end, as in Connection: close followed by CRLF.
std::string answer(const std::string& body, const std::string& extra = {}) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + extra + "\r\n" + body;
}

// Both limits return in the error texts expected below, as 300 ms and 1024 bytes, so a change here
// has to be made there too.
HttpClientOptions shortOptions() {
  HttpClientOptions options;
  options.timeout = std::chrono::milliseconds(300);
  options.maxReplyBytes = 1024;
  return options;
}

using korvo::testing::errorOf;

// Heads are added from the server's side while the test owns the object, so the list is guarded by
// the mutex, and the test takes it as well before reading.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> heads;
  void add(std::string head) {
    std::lock_guard lock(mutex);
    heads.push_back(std::move(head));
  }
};

TEST(HttpClient, SendsBasicCredentialsOnlyWhenSet) {
  Recorder seen;
  RawServer server([&](RawServer::Socket& s) {
    // Each client sends one request, so a connection usually ends in the second round, when
    // readHead returns empty and the behaviour leaves.
    for (int i = 0; i < 2; ++i) {
      auto head = readHead(s);
      if (head.empty()) return;
      seen.add(head);
      asio::write(s, asio::buffer(answer("{}")));
    }
  });
  auto with = shortOptions();
  with.user = "nuvem";
  with.password = "s3nha";
  HttpClient withCredentials("127.0.0.1", server.port(), with);
  EXPECT_EQ(withCredentials.request("GET", "/x").body, "{}");
  HttpClient without("127.0.0.1", server.port(), shortOptions());
  EXPECT_EQ(without.request("GET", "/y").status, 200u);

  std::lock_guard lock(seen.mutex);
  ASSERT_EQ(seen.heads.size(), 2u);
  // The order of the two recorded heads is not relied on: the one that starts with GET /x is the
  // client with credentials. The next line compares addresses to pick whichever entry is left.
  const auto& first = seen.heads[0].find("GET /x") == 0 ? seen.heads[0] : seen.heads[1];
  const auto& second = &first == &seen.heads[0] ? seen.heads[1] : seen.heads[0];
  EXPECT_NE(first.find("Authorization: Basic " + encodeBase64("nuvem:s3nha")), std::string::npos) << first;
  EXPECT_EQ(second.find("Authorization"), std::string::npos) << second;
}

TEST(HttpClient, KeepsOneConnectionForSeveralRequests) {
  RawServer server([](RawServer::Socket& s) {
    while (!readHead(s).empty()) asio::write(s, asio::buffer(answer("[1]")));
  });
  HttpClient client("127.0.0.1", server.port(), shortOptions());
  client.connect();
  EXPECT_EQ(client.request("GET", "/a").body, "[1]");
  EXPECT_EQ(client.request("GET", "/b").body, "[1]");
  // One accepted connection for an explicit connect() and two requests: connect() must leave a
  // connection that the requests use, and the first reply must not close it.
  EXPECT_EQ(server.accepted(), 1);
}

TEST(HttpClient, ConnectsAgainAfterAReplyThatClosedTheConnection) {
  RawServer server([](RawServer::Socket& s) {
    readHead(s);
    asio::write(s, asio::buffer(answer("[2]", "Connection: close\r\n")));
  });
  HttpClient client("127.0.0.1", server.port(), shortOptions());
  EXPECT_EQ(client.request("GET", "/a").body, "[2]");
  // The Connection: close header must be honoured when the reply is read. If the client still held
  // the old connection, the second request would go to a socket the server has finished with.
  EXPECT_FALSE(client.isConnected());
  EXPECT_EQ(client.request("GET", "/b").body, "[2]");
  EXPECT_EQ(server.accepted(), 2);
}

struct BadServerCase {
  const char* name;
  RawServer::Behaviour behaviour;
  const char* expected;  // part of the error message
};

// GoogleTest finds this by its name and prints the case with it; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const BadServerCase& c, std::ostream* out) { *out << c.name; }

class HttpClientBadServer : public ::testing::TestWithParam<BadServerCase> {};

TEST_P(HttpClientBadServer, FailsWithAClearErrorAndClosesTheConnection) {
  RawServer server(GetParam().behaviour);
  HttpClient client("127.0.0.1", server.port(), shortOptions());
  // The message is kept instead of letting the error leave the test, so that the state of the
  // connection can be checked afterwards. A late reply on a connection left open could be taken
  // for the answer to the next request.
  const auto message = errorOf([&] { client.request("POST", "/datasnap/rest/T/M", "{}"); });
  EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
  EXPECT_FALSE(client.isConnected());
}

std::string badServerName(const ::testing::TestParamInfo<BadServerCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpClientBadServer,
    ::testing::Values(
        BadServerCase{"silent", [](RawServer::Socket& s) { RawServer::holdSilently(s); }, "no answer within 300 ms"},
        BadServerCase{"headersOnly",
                      [](RawServer::Socket& s) {
                        readHead(s);
                        // Promises ten bytes of body and sends none. The time-out must therefore
                        // cover the body too, not just the wait for the first byte.
                        asio::write(s, asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n")));
                        RawServer::holdSilently(s);
                      },
                      "no answer within 300 ms"},
        BadServerCase{"oversized",
                      [](RawServer::Socket& s) {
                        readHead(s);
                        // The body of 5000 bytes is announced truthfully and exceeds the limit of
                        // 1024, so the size alone is what must be refused.
                        asio::write(s, asio::buffer(answer(std::string(5000, 'x'))));
                      },
                      "longer than 1024 bytes"},
        BadServerCase{"garbage",
                      [](RawServer::Socket& s) {
                        readHead(s);
                        // The blank line ends the rubbish as it would end a real head, so the
                        // client has a complete block to reject and does not simply run into its
                        // time-out.
                        asio::write(s, asio::buffer(std::string("\x16\x03\x01 garbage\r\n\r\n")));
                      },
                      "failed"},
        BadServerCase{"dropped", [](RawServer::Socket& s) { readHead(s); }, "failed"}),
    badServerName);

TEST(HttpClient, AnUnreachableServerIsAConnectError) {
  std::uint16_t port = 0;
  {
    // The server lives only long enough to provide a port number. Once the block ends nothing
    // should be listening there, and the connection attempt must fail with the address in its
    // text.
    RawServer server([](RawServer::Socket&) {});
    port = server.port();
  }
  HttpClient client("127.0.0.1", port, shortOptions());
  const auto message = errorOf([&] { client.connect(); });
  EXPECT_NE(message.find("Cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << message;
}

}  // namespace
}  // namespace korvo::platform::net
