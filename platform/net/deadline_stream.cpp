#include "platform/net/deadline_stream.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include "platform/error.h"
#include "platform/net/openssl_reasons.h"

namespace korvo::platform::net {
namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

std::string milliseconds(std::chrono::milliseconds timeout) { return std::to_string(timeout.count()) + " ms"; }

}  // namespace

DeadlineStream::DeadlineStream(std::shared_ptr<ClientTls> tls) : tls_(std::move(tls)) {}

DeadlineStream::~DeadlineStream() = default;

// A cancelled Asio operation reports operation_aborted and Beast's stream timer reports timeout;
// both count as the deadline having passed.
bool DeadlineStream::timedOut(const boost::system::error_code& ec) {
  return ec == beast::error::timeout || ec == asio::error::operation_aborted;
}

// Name resolution may wait on a name server: the connection's deadline bounds it.
asio::ip::tcp::resolver::results_type DeadlineStream::resolve(const std::string& host, std::uint16_t port,
                                                              Clock::time_point deadline,
                                                              std::chrono::milliseconds timeout) {
  asio::ip::tcp::resolver resolver(io_);
  asio::steady_timer timer(io_, deadline);
  boost::system::error_code ec = asio::error::would_block;
  asio::ip::tcp::resolver::results_type endpoints;
  bool expired = false;
  resolver.async_resolve(host, std::to_string(port),
                         [&](boost::system::error_code e, asio::ip::tcp::resolver::results_type r) {
                           ec = e;
                           endpoints = std::move(r);
                           timer.cancel();
                         });
  timer.async_wait([&](boost::system::error_code e) {
    if (e) return;
    expired = true;
    resolver.cancel();
  });
  io_.restart();
  io_.run();
  if (expired) {
    throw NetworkError(NetworkError::Kind::timedOut,
                       "Cannot connect to " + peer_ + ": no answer within " + milliseconds(timeout));
  }
  if (ec) throw NetworkError(NetworkError::Kind::unreachable, "Cannot connect to " + peer_ + ": " + ec.message());
  return endpoints;
}

void DeadlineStream::connect(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                             std::chrono::milliseconds timeout) {
  close();
  peer_ = host + ":" + std::to_string(port);

  // A numeric address (what the station table holds) needs no name service,
  // and asio's resolver would start a thread of its own to ask one: a
  // noticeable part of a call's cost on loopback.
  std::vector<asio::ip::tcp::endpoint> endpoints;
  boost::system::error_code notNumeric;
  const auto address = asio::ip::make_address(host, notNumeric);
  if (!notNumeric) {
    endpoints.emplace_back(address, port);
  } else {
    for (const auto& entry : resolve(host, port, deadline, timeout)) endpoints.push_back(entry.endpoint());
  }

  if (tls_) secure_.emplace(io_, tls_->context());
  setDeadline(std::max(deadline, Clock::now() + std::chrono::milliseconds(1)));
  const auto connected = run([&](auto&, auto handler) { lowest().async_connect(endpoints, std::move(handler)); });
  if (connected.error) {
    close();
    if (timedOut(connected.error)) {
      throw NetworkError(NetworkError::Kind::timedOut,
                         "Cannot connect to " + peer_ + ": no answer within " + milliseconds(timeout));
    }
    throw NetworkError(NetworkError::Kind::unreachable,
                       "Cannot connect to " + peer_ + ": " + connected.error.message());
  }
  boost::system::error_code ignored;
  lowest().socket().set_option(asio::ip::tcp::no_delay(true), ignored);
  if (secure_) handshake(host, timeout);
  clearDeadline();
}

// The server must show a certificate that the client's authorities vouch for
// and that names `host`: a DNS name in its subjectAltName, or the address
// itself when `host` is one. A refusal names OpenSSL's reason.
void DeadlineStream::handshake(const std::string& host, std::chrono::milliseconds timeout) {
  SSL* ssl = secure_->native_handle();
  boost::system::error_code notNumeric;
  asio::ip::make_address(host, notNumeric);
  ERR_clear_error();
  // SSL_set_tlsext_host_name, spelt out: the macro casts in the old style.
  const auto serverNameIndication = [&] {
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host.c_str())) == 1;
  };
  const bool named = notNumeric ? serverNameIndication() && SSL_set1_host(ssl, host.c_str()) == 1
                                : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  if (!named) {
    close();
    throw NetworkError(NetworkError::Kind::unreachable,
                       "Cannot connect to " + peer_ + ": the host name cannot be checked (" + openSslReasons() + ")");
  }
  const auto shaken = run([](auto& stream, auto handler) {
    if constexpr (std::is_same_v<std::decay_t<decltype(stream)>, SecureStream>) {
      stream.async_handshake(asio::ssl::stream_base::client, std::move(handler));
    }
  });
  if (!shaken.error) return;
  const auto verdict = SSL_get_verify_result(ssl);
  ERR_clear_error();
  close();
  if (timedOut(shaken.error)) {
    throw NetworkError(NetworkError::Kind::timedOut,
                       "Cannot connect to " + peer_ + ": no TLS handshake within " + milliseconds(timeout));
  }
  if (verdict != X509_V_OK) {
    throw NetworkError(NetworkError::Kind::untrusted,
                       "Cannot connect to " + peer_ +
                           ": the server's certificate was refused: " + X509_verify_cert_error_string(verdict));
  }
  throw NetworkError(NetworkError::Kind::unreachable,
                     "Cannot connect to " + peer_ + ": the TLS handshake failed: " + shaken.error.message());
}

bool DeadlineStream::isQuiet() {
  if (!isOpen()) return false;
  if (secure_ && SSL_pending(secure_->native_handle()) > 0) return false;
  pollfd watched{};
  watched.fd = lowest().socket().native_handle();
  watched.events = POLLIN;
  return ::poll(&watched, 1, 0) == 0;
}

const X509* DeadlineStream::peerCertificate() {
  if (!secure_ || !isOpen()) return nullptr;
  return SSL_get0_peer_certificate(secure_->native_handle());
}

void DeadlineStream::close() {
  if (!isOpen()) return;
  boost::system::error_code ignored;
  lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  lowest().close();
}

}  // namespace korvo::platform::net
