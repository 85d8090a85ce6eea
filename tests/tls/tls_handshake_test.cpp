#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/tls/certificate_facts.h"
#include "platform/tls/server_tls.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace korvo::platform::tls {
namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using asio::ip::tcp;
using boost::system::error_code;
using korvo::testing::TestKeyType;

// Bounds each step: a handshake that stalls fails the test instead of hanging it.
constexpr auto kStepLimit = std::chrono::seconds(20);

// A client context that trusts only the test CA. A limit below TLS 1.2 also
// drops the client's security level to 0: OpenSSL 3 would otherwise not even
// offer TLS 1.1, and the server would never be asked.
ssl::context clientContext(const std::filesystem::path& ca, int minVersion = 0, int maxVersion = 0,
                           const char* ciphers = nullptr) {
  ssl::context context(ssl::context::tls_client);
  context.load_verify_file(ca.string());
  context.set_verify_mode(ssl::verify_peer);
  SSL_CTX* handle = context.native_handle();
  if (maxVersion != 0 && maxVersion < TLS1_2_VERSION) {
    SSL_CTX_set_security_level(handle, 0);
    EXPECT_EQ(SSL_CTX_set_cipher_list(handle, "DEFAULT:@SECLEVEL=0"), 1);
  }
  if (ciphers) {
    EXPECT_EQ(SSL_CTX_set_cipher_list(handle, ciphers), 1);
  }
  EXPECT_EQ(SSL_CTX_set_min_proto_version(handle, minVersion), 1);
  EXPECT_EQ(SSL_CTX_set_max_proto_version(handle, maxVersion), 1);
  return context;
}

// One connection over loopback between a server stream on `server` (held as
// a server connection holds it) and a client stream on `client`, run on one
// io_context.
class LoopbackConnection {
 public:
  LoopbackConnection(std::shared_ptr<ssl::context> server, ssl::context& client, const std::string& host = "localhost")
      : serverContext_(std::move(server)), serverStream_(io_, *serverContext_), clientStream_(io_, client) {
    clientStream_.set_verify_callback(ssl::host_name_verification(host));
    error_code notAnAddress;
    asio::ip::make_address(host, notAnAddress);
    if (notAnAddress) {  // SNI names hosts only; SSL_set_tlsext_host_name() is this call behind a C cast
      SSL_ctrl(clientStream_.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
               const_cast<char*>(host.c_str()));
    }
  }

  // Connects and runs both handshakes; false when either failed (see the errors).
  bool handshake() {
    acceptor_.async_accept(serverStream_.next_layer(), [this](error_code ec) {
      if (ec) {
        serverError_ = ec;
        return;
      }
      serverStream_.async_handshake(ssl::stream_base::server, [this](error_code handshakeEc) {
        serverError_ = handshakeEc;
        if (handshakeEc) serverStream_.next_layer().close();
      });
    });
    clientStream_.next_layer().async_connect(acceptor_.local_endpoint(), [this](error_code ec) {
      if (ec) {
        clientError_ = ec;
        return;
      }
      clientStream_.async_handshake(ssl::stream_base::client, [this](error_code handshakeEc) {
        clientError_ = handshakeEc;
        // A client that gave up before its hello would leave the server waiting.
        if (handshakeEc) clientStream_.next_layer().close();
      });
    });
    run();
    return !clientError_ && !serverError_;
  }

  // Sends `text` from the client and returns what the server read.
  std::string carry(const std::string& text) {
    std::string received(text.size(), '\0');
    asio::async_write(clientStream_, asio::buffer(text), [this](error_code ec, std::size_t) { clientError_ = ec; });
    asio::async_read(serverStream_, asio::buffer(received), [this](error_code ec, std::size_t) { serverError_ = ec; });
    run();
    return clientError_ || serverError_ ? std::string() : received;
  }

  std::string version() { return SSL_get_version(clientStream_.native_handle()); }
  std::string cipher() { return SSL_CIPHER_get_name(SSL_get_current_cipher(clientStream_.native_handle())); }
  CertificateFacts serverCertificate() {
    CertificatePtr certificate(SSL_get1_peer_certificate(clientStream_.native_handle()));
    return certificate ? factsOf(*certificate) : CertificateFacts{};
  }
  const error_code& clientError() const { return clientError_; }
  const error_code& serverError() const { return serverError_; }

 private:
  void run() {
    clientError_ = serverError_ = asio::error::would_block;  // "still running" if the limit passes
    io_.restart();
    io_.run_for(kStepLimit);
  }

  asio::io_context io_;
  tcp::acceptor acceptor_{io_, {asio::ip::address_v4::loopback(), 0}};
  std::shared_ptr<ssl::context> serverContext_;
  ssl::stream<tcp::socket> serverStream_;
  ssl::stream<tcp::socket> clientStream_;
  error_code clientError_;
  error_code serverError_;
};

struct HandshakeCase {
  const char* name;
  TestKeyType keyType;
  int clientMin;
  int clientMax;
  const char* clientCiphers;  // TLS 1.2 ciphers the client offers, in its order; null for its defaults
  const char* host;           // the name the client checks the certificate against
  const char* version;        // agreed, or null when the server refuses
  const char* expected;       // the start of the cipher agreed, or a part of the server's error
};

void PrintTo(const HandshakeCase& c, std::ostream* out) { *out << c.name; }

class TlsHandshake : public ::testing::TestWithParam<HandshakeCase> {
 protected:
  korvo::testing::TempDir folder_{"korvo-tls-"};
};

TEST_P(TlsHandshake, AgreesOnlyOnWhatTheServerAllows) {
  const auto& c = GetParam();
  korvo::testing::ServerCertificateOptions options;
  options.keyType = c.keyType;
  const auto made = korvo::testing::makeTestCertificates(folder_.path(), options);
  ServerTls tls(made.server.certificate, made.server.key);
  auto client = clientContext(made.ca.certificate, c.clientMin, c.clientMax, c.clientCiphers);

  LoopbackConnection connection(tls.current(), client, c.host);
  const bool agreed = connection.handshake();
  if (c.version) {
    ASSERT_TRUE(agreed) << "client: " << connection.clientError().message()
                        << "; server: " << connection.serverError().message();
    EXPECT_EQ(connection.version(), c.version);
    EXPECT_EQ(connection.cipher().rfind(c.expected, 0), 0u) << connection.cipher();
    EXPECT_EQ(connection.carry("GET / HTTP/1.1\r\n"), "GET / HTTP/1.1\r\n");
  } else {
    EXPECT_FALSE(agreed);
    EXPECT_NE(connection.serverError().message().find(c.expected), std::string::npos)
        << connection.serverError().message();
    EXPECT_TRUE(connection.clientError()) << "the client should have been refused";
  }
}

std::string handshakeName(const ::testing::TestParamInfo<HandshakeCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Clients, TlsHandshake,
    ::testing::Values(
        HandshakeCase{"tls13ecdsa", TestKeyType::ecP256, 0, 0, nullptr, "localhost", "TLSv1.3", "TLS_AES_"},
        HandshakeCase{"tls13rsa", TestKeyType::rsa2048, 0, 0, nullptr, "localhost", "TLSv1.3", "TLS_AES_"},
        HandshakeCase{"tls13byAddress", TestKeyType::ecP256, 0, 0, nullptr, "127.0.0.1", "TLSv1.3", "TLS_AES_"},
        HandshakeCase{"tls12ecdsa", TestKeyType::ecP256, 0, TLS1_2_VERSION, nullptr, "localhost", "TLSv1.2",
                      "ECDHE-ECDSA-AES"},
        HandshakeCase{"tls12rsa", TestKeyType::rsa2048, 0, TLS1_2_VERSION, nullptr, "localhost", "TLSv1.2",
                      "ECDHE-RSA-AES"},
        // The client's order wins.
        HandshakeCase{"tls12clientOrder", TestKeyType::ecP256, 0, TLS1_2_VERSION,
                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES256-GCM-SHA384", "localhost", "TLSv1.2",
                      "ECDHE-ECDSA-CHACHA20-POLY1305"},
        HandshakeCase{"tls11refused", TestKeyType::ecP256, TLS1_1_VERSION, TLS1_1_VERSION, nullptr, "localhost",
                      nullptr, "unsupported protocol"},
        HandshakeCase{"tls12cbcRefused", TestKeyType::ecP256, 0, TLS1_2_VERSION,
                      "ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES128-SHA", "localhost", nullptr, "no shared cipher"},
        HandshakeCase{"tls12dheRefused", TestKeyType::rsa2048, 0, TLS1_2_VERSION,
                      "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384", "localhost", nullptr, "no shared cipher"},
        HandshakeCase{"tls12staticRsaRefused", TestKeyType::rsa2048, 0, TLS1_2_VERSION, "AES128-GCM-SHA256",
                      "localhost", nullptr, "no shared cipher"}),
    handshakeName);

class TlsReloadHandshake : public ::testing::Test {
 protected:
  korvo::testing::TempDir folder_{"korvo-tls-"};
  korvo::testing::TestCertificates made_ = korvo::testing::makeTestCertificates(folder_.path());
  ServerTls tls_{made_.server.certificate, made_.server.key};
  ssl::context client_ = clientContext(made_.ca.certificate);
};

// A connection open across a reload goes on with the pair it started with;
// the next one gets the renewed pair.
TEST_F(TlsReloadHandshake, ARenewalReachesNewConnectionsOnly) {
  const auto before = tls_.facts();
  LoopbackConnection open(tls_.current(), client_);
  ASSERT_TRUE(open.handshake());

  korvo::testing::ServerCertificateOptions renewal;
  renewal.notAfter = before.notAfter + std::chrono::days(90);
  korvo::testing::makeServerCertificate(folder_.path(), made_.ca, renewal);
  tls_.reload();

  EXPECT_EQ(open.carry("still here"), "still here");
  EXPECT_EQ(open.serverCertificate().notAfter, before.notAfter);
  LoopbackConnection next(tls_.current(), client_);
  ASSERT_TRUE(next.handshake());
  EXPECT_EQ(next.serverCertificate().notAfter, renewal.notAfter);
}

TEST_F(TlsReloadHandshake, AFailedReloadLeavesTheContextBeforeServing) {
  const auto before = tls_.current();
  const auto mismatched = korvo::testing::makeMismatchedPair(folder_.path(), made_.ca);
  std::filesystem::copy_file(mismatched.key, made_.server.key, std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(tls_.reload(), Error);
  ASSERT_EQ(tls_.current(), before);

  LoopbackConnection connection(tls_.current(), client_);
  ASSERT_TRUE(connection.handshake()) << connection.clientError().message();
  EXPECT_EQ(connection.serverCertificate().notAfter, tls_.facts().notAfter);
}

}  // namespace
}  // namespace korvo::platform::tls
