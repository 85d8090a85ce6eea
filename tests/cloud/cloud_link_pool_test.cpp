// The pool of kept cloud connections against the stand-in cloud server:
// how many connections calls make, what an idle one becomes, what a call
// waits for, and TLS with its refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "cloud/cloud_link_pool.h"
#include "cloud/conexao_datasnap.h"
#include "cloud/server_methods_client.h"
#include "platform/error.h"
#include "platform/net/client_tls.h"
#include "platform/net/network_error.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/support/child_process.h"
#include "tests/support/error_of.h"
#include "tests/support/file_text.h"
#include "tests/support/raw_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/wait_until.h"

namespace korvo::cloud::link_pool_test {
namespace {

using korvo::testing::CloudTestServer;
using korvo::testing::errorOf;
using korvo::testing::waitUntil;
using namespace std::chrono_literals;

class CloudLinkPoolTest : public ::testing::TestWithParam<CloudTransport> {
 protected:
  explicit CloudLinkPoolTest(CloudTestServer::Options serverOptions = {}) : server_(std::move(serverOptions)) {}

  CloudConnectionOptions options() const {
    return {.transport = GetParam(),
            .timeout = 2000ms,
            .user = server_.options().user,
            .password = server_.options().password,
            .poolSize = 4};
  }
  std::uint16_t port() const { return GetParam() == CloudTransport::Rest ? server_.httpPort() : server_.tcpPort(); }

  std::unique_ptr<ConexaoMongoWebService> connectionOf(const std::shared_ptr<CloudLinkPool>& pool,
                                                       const std::string& host = "127.0.0.1") {
    auto connection = std::make_unique<ConexaoMongoWebService>(pool->options(), pool);
    connection->SetParam("HostName", host);
    connection->SetParam("Port", std::to_string(port()));
    return connection;
  }

  // One call as a balance method makes it: open, ask, close.
  static std::string echo(ConexaoMongoWebService& connection, const std::string& text) {
    connection.Open();
    TServerMethodsClient client(connection.DBXConnection());
    auto answer = client.EchoString(text);
    connection.Close();
    return answer;
  }

  CloudTestServer server_;
};

std::string transportName(const ::testing::TestParamInfo<CloudTransport>& info) {
  return info.param == CloudTransport::Rest ? "Rest" : "Tcp";
}

TEST_P(CloudLinkPoolTest, CallsOneAfterAnotherShareOneConnection) {
  const auto pool = std::make_shared<CloudLinkPool>(options());
  auto connection = connectionOf(pool);
  for (int call = 0; call < 20; ++call)
    EXPECT_EQ(echo(*connection, "call " + std::to_string(call)), "call " + std::to_string(call));
  const auto figures = pool->figures();
  EXPECT_EQ(figures.made, 1u);
  EXPECT_EQ(figures.reused, 19u);
  EXPECT_EQ(figures.open, 1u);
}

TEST_P(CloudLinkPoolTest, CallsAtOnceNeverShareAConnectionAndNeverOpenMoreThanThePool) {
  const auto pool = std::make_shared<CloudLinkPool>(options());
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 12; ++caller) {
    callers.emplace_back([&, caller] {
      auto connection = connectionOf(pool);
      for (int call = 0; call < 25; ++call) {
        const auto text = std::to_string(caller) + "/" + std::to_string(call);
        try {
          if (echo(*connection, text) != text) ++wrong;
        } catch (const std::exception&) {
          ++wrong;
        }
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(pool->figures().made, 4u);
  EXPECT_EQ(pool->figures().made + pool->figures().reused, 300u);
}

TEST_P(CloudLinkPoolTest, ACallFindingThePoolInUseWaitsForAConnectionWithinTheTimeOut) {
  auto narrow = options();
  narrow.poolSize = 1;
  narrow.timeout = 300ms;
  const auto pool = std::make_shared<CloudLinkPool>(narrow);
  auto holder = connectionOf(pool);
  holder->Open();
  auto waiter = connectionOf(pool);
  EXPECT_EQ(errorOf([&] { waiter->Open(); }),
            "No connection to the cloud server 127.0.0.1:" + std::to_string(port()) + " came free within 300 ms");

  std::thread giver([&] {
    std::this_thread::sleep_for(100ms);
    holder->Close();
  });
  EXPECT_EQ(echo(*waiter, "after"), "after");
  giver.join();
  EXPECT_EQ(pool->figures().made, 1u);
}

TEST_P(CloudLinkPoolTest, AnIdleConnectionIsClosedAfterTheIdleTimeOut) {
  auto brief = options();
  brief.idleTimeout = 200ms;
  const auto pool = std::make_shared<CloudLinkPool>(brief);
  auto connection = connectionOf(pool);
  EXPECT_EQ(echo(*connection, "x"), "x");
  EXPECT_EQ(pool->figures().idle, 1u);
  EXPECT_TRUE(waitUntil([&] { return pool->figures().open == 0; }, 3s));
  EXPECT_EQ(echo(*connection, "y"), "y");
  EXPECT_EQ(pool->figures().made, 2u);
}

TEST_P(CloudLinkPoolTest, ServersAreKeptApart) {
  const auto pool = std::make_shared<CloudLinkPool>(options());
  auto byAddress = connectionOf(pool, "127.0.0.1");
  auto byName = connectionOf(pool, "localhost");
  EXPECT_EQ(echo(*byAddress, "a"), "a");
  EXPECT_EQ(echo(*byName, "b"), "b");
  EXPECT_EQ(echo(*byAddress, "c"), "c");
  EXPECT_EQ(pool->figures().made, 2u);
}

INSTANTIATE_TEST_SUITE_P(Transports, CloudLinkPoolTest, ::testing::Values(CloudTransport::Rest, CloudTransport::Tcp),
                         transportName);

// The server forgets every session when it starts anew: a kept REST
// connection's request is refused as of an expired session and goes once
// more without it; a kept TCP connection logs in again.
TEST(CloudLinkPool, AServerStartedAnewIsAskedOnANewSession) {
  for (const auto transport : {CloudTransport::Rest, CloudTransport::Tcp}) {
    SCOPED_TRACE(transport == CloudTransport::Rest ? "rest" : "tcp");
    auto server = std::make_unique<CloudTestServer>();
    CloudConnectionOptions options;
    options.transport = transport;
    options.timeout = 2000ms;
    options.user = server->options().user;
    options.password = server->options().password;
    const auto pool = std::make_shared<CloudLinkPool>(options);
    ConexaoMongoWebService connection(options, pool);
    connection.SetParam("HostName", "127.0.0.1");
    connection.SetParam("Port",
                        std::to_string(transport == CloudTransport::Rest ? server->httpPort() : server->tcpPort()));
    const auto echo = [&](const std::string& text) {
      connection.Open();
      TServerMethodsClient client(connection.DBXConnection());
      auto answer = client.EchoString(text);
      connection.Close();
      return answer;
    };
    EXPECT_EQ(echo("before"), "before");
    EXPECT_EQ(echo("kept"), "kept");
    auto again = server->options();
    again.httpPort = server->httpPort();
    again.tcpPort = server->tcpPort();
    server.reset();
    server = std::make_unique<CloudTestServer>(again);
    EXPECT_EQ(echo("after"), "after");
    EXPECT_EQ(echo("kept again"), "kept again");
    EXPECT_EQ(pool->figures().made, 1u);
  }
}

// Each remote session that makes its TIntegrador without the host's shared
// factory gets a pool of its own; a thread per pool made a thread start and a
// join of every Basic-authenticated REST request.
TEST(CloudLinkPool, APoolThatKeepsNoConnectionCostsNoThread) {
  const auto threads = [] {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
  };
  const auto before = threads();
  std::vector<std::shared_ptr<CloudLinkPool>> pools;
  for (int made = 0; made < 100; ++made) pools.push_back(std::make_shared<CloudLinkPool>(CloudConnectionOptions{}));
  EXPECT_EQ(threads(), before);
}

// Calls that wait for a full pool while the connections they wait on fail
// to connect: the waiters must find the server's place in the pool still
// there (every take ends with the refusal or with the wait's end).
TEST(CloudLinkPool, CallsWaitingOnConnectionsThatFailToConnectEndCleanly) {
  std::uint16_t closed = 0;
  {
    testing::RawServer gone([](testing::RawServer::Socket&) {});
    closed = gone.port();
  }
  CloudConnectionOptions options;
  options.timeout = 2000ms;
  options.poolSize = 1;
  const auto pool = std::make_shared<CloudLinkPool>(options);
  std::atomic<int> refused{0};
  std::atomic<int> other{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 8; ++caller) {
    callers.emplace_back([&] {
      for (int call = 0; call < 50; ++call) {
        try {
          pool->take({.host = "127.0.0.1", .port = closed, .datasnapContext = "datasnap/"});
          ++other;
        } catch (const platform::net::NetworkError&) {
          ++refused;
        } catch (const std::exception&) {
          ++other;
        }
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(refused, 400);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(pool->figures().open, 0u);
}

// A server that closes idle keep-alive connections sooner than the pool
// retires them, met by calls at random intervals around that time.
class IdleClosingServerTest : public CloudLinkPoolTest {
 protected:
  IdleClosingServerTest() : CloudLinkPoolTest(closingSoon()) {}
  static CloudTestServer::Options closingSoon() {
    CloudTestServer::Options options;
    options.httpIdleTimeout = 150ms;
    return options;
  }
};

TEST_P(IdleClosingServerTest, CallsAtAnyIntervalNeverFail) {
  const auto pool = std::make_shared<CloudLinkPool>(options());
  auto connection = connectionOf(pool);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(0, 300);
  int failed = 0;
  for (int call = 0; call < 30; ++call) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    try {
      if (echo(*connection, "n" + std::to_string(call)) != "n" + std::to_string(call)) ++failed;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      ++failed;
    }
  }
  EXPECT_EQ(failed, 0);
  EXPECT_GT(pool->figures().reused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rest, IdleClosingServerTest, ::testing::Values(CloudTransport::Rest), transportName);

// The cloud over TLS: the stand-in serves HTTPS with a certificate of a CA
// made for the test.
struct TlsCase {
  const char* name;
  const char* host;     // what the station names
  bool trustTheTestCa;  // cloud.tls_ca_file names the test CA; else the system's store
  bool expired;
  const char* refusal;                      // the end of the error; empty: the call is answered
  const char* certifiedName = "localhost";  // the certificate's one DNS name (and 127.0.0.1 for localhost)
};

void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }

class CloudTlsTest : public ::testing::TestWithParam<TlsCase> {
 protected:
  static testing::TestCertificates certificates(const std::filesystem::path& folder, const TlsCase& c) {
    testing::ServerCertificateOptions options;
    options.commonName = c.certifiedName;
    if (options.commonName != "localhost") options.alternativeNames = "DNS:" + options.commonName;
    const bool expired = c.expired;
    if (expired) {
      options.notBefore =
          std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - std::chrono::days(40);
      options.notAfter = options.notBefore + std::chrono::days(30);
    }
    return testing::makeTestCertificates(folder, options);
  }
};

TEST_P(CloudTlsTest, TheServersCertificateIsVerifiedWithItsName) {
  const auto& c = GetParam();
  testing::TempDir folder;
  const auto files = certificates(folder.path(), c);
  CloudTestServer::Options serverOptions;
  serverOptions.tlsCertificate = files.server.certificate;
  serverOptions.tlsPrivateKey = files.server.key;
  CloudTestServer server(serverOptions);

  CloudConnectionOptions options;
  options.timeout = 2000ms;
  options.user = server.options().user;
  options.password = server.options().password;
  options.tls = std::make_shared<platform::net::ClientTls>(
      c.trustTheTestCa ? std::optional<std::filesystem::path>(files.ca.certificate) : std::nullopt);
  const auto pool = std::make_shared<CloudLinkPool>(options);
  ConexaoMongoWebService connection(options, pool);
  connection.SetParam("HostName", c.host);
  connection.SetParam("Port", std::to_string(server.httpPort()));

  if (*c.refusal == '\0') {
    for (const char* text : {"first", "second"}) {
      connection.Open();
      ASSERT_NE(connection.peerCertificate(), nullptr);
      TServerMethodsClient client(connection.DBXConnection());
      EXPECT_EQ(client.EchoString(text), text);
      connection.Close();
    }
    EXPECT_EQ(pool->figures().made, 1u) << "one handshake for both calls";
    return;
  }
  try {
    connection.Open();
    ADD_FAILURE() << "connected";
  } catch (const platform::net::NetworkError& e) {
    EXPECT_EQ(e.kind(), platform::net::NetworkError::Kind::untrusted);
    EXPECT_EQ(e.message(), "Cannot connect to " + std::string(c.host) + ":" + std::to_string(server.httpPort()) +
                               ": the server's certificate was refused: " + c.refusal);
  }
  EXPECT_TRUE(server.calls().empty());
}

std::string tlsCaseName(const ::testing::TestParamInfo<TlsCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Certificates, CloudTlsTest,
    ::testing::Values(TlsCase{"TrustedByName", "localhost", true, false, ""},
                      TlsCase{"TrustedByAddress", "127.0.0.1", true, false, ""},
                      TlsCase{"AnotherName", "localhost", true, false, "hostname mismatch", "cloud.example"},
                      TlsCase{"AnotherAddress", "127.0.0.1", true, false, "IP address mismatch", "cloud.example"},
                      TlsCase{"Expired", "localhost", true, true, "certificate has expired"},
                      TlsCase{"UnknownAuthorityWithoutACaFile", "localhost", false, false,
                              "self-signed certificate in certificate chain"}),
    tlsCaseName);

// Python's ssl module as the TLS server, in front of the stand-in's plain
// ports: both transports reach it, verify it, and keep the connection.
TEST_P(CloudLinkPoolTest, ATlsServerOfPythonsSslIsVerifiedAndItsConnectionKept) {
  testing::TempDir folder;
  const auto files = testing::makeTestCertificates(folder.path());
  const auto portFile = folder.path() / "port";
  testing::ChildProcess forwarder("/usr/bin/python3",
                                  {KORVO_TLS_FORWARDER, files.server.certificate.string(), files.server.key.string(),
                                   std::to_string(port()), portFile.string()});
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(portFile); }, 10s));

  auto secure = options();
  secure.tls = std::make_shared<platform::net::ClientTls>(files.ca.certificate);
  const auto pool = std::make_shared<CloudLinkPool>(secure);
  ConexaoMongoWebService connection(secure, pool);
  connection.SetParam("HostName", "localhost");
  connection.SetParam("Port", testing::fileText(portFile));
  for (const char* text : {"one", "two", "three"}) {
    connection.Open();
    ASSERT_NE(connection.peerCertificate(), nullptr);
    TServerMethodsClient client(connection.DBXConnection());
    EXPECT_EQ(client.EchoString(text), text);
    connection.Close();
  }
  EXPECT_EQ(pool->figures().made, 1u);
}

TEST(CloudTls, AServerThatAnswersInPlainTextIsAFailedHandshake) {
  testing::RawServer plain([](testing::RawServer::Socket& socket) {
    boost::system::error_code ignored;
    boost::asio::write(
        socket, boost::asio::buffer(std::string("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")), ignored);
    testing::RawServer::holdSilently(socket, 2s);
  });
  CloudConnectionOptions options;
  options.timeout = 2000ms;
  options.tls = std::make_shared<platform::net::ClientTls>();
  ConexaoMongoWebService connection(options);
  connection.SetParam("HostName", "127.0.0.1");
  connection.SetParam("Port", std::to_string(plain.port()));
  const auto message = errorOf([&] { connection.Open(); });
  EXPECT_EQ(
      message.rfind("Cannot connect to 127.0.0.1:" + std::to_string(plain.port()) + ": the TLS handshake failed: ", 0),
      0u)
      << message;
}

TEST(CloudTls, ACaFileThatCannotBeReadStopsTheSettings) {
  testing::TempDir folder;
  platform::Settings settings;
  settings.set(platform::setting::kCloudTls, "1");
  settings.set(platform::setting::kCloudTlsCaFile, (folder.path() / "missing.pem").string());
  const auto message = errorOf([&] { CloudConnectionOptions::fromSettings(settings); });
  EXPECT_EQ(message.rfind("Setting cloud.tls_ca_file: Cannot read the certificate authorities of " +
                              (folder.path() / "missing.pem").string(),
                          0),
            0u)
      << message;
}

}  // namespace
}  // namespace korvo::cloud::link_pool_test
