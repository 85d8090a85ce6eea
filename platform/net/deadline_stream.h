#pragma once

#include <openssl/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/client_tls.h"
#include "platform/net/network_error.h"

namespace korvo::platform::net {

// A client TCP connection, TLS over it when the stream was made with a
// ClientTls, whose blocking operations all end by a deadline.
//
// Each operation runs as an asynchronous one on the stream's own io_context
// until it completes; beast::tcp_stream cancels it when the deadline passes,
// so a silent or trickling peer can never hold the caller for longer than the
// time-out. Over TLS, connect() also makes the handshake within the same
// deadline and verifies the server's certificate and its name against the
// host connected to; a refused certificate fails the connect with the reason.
// Not thread-safe: one thread per stream.
class DeadlineStream {
 public:
  using Clock = std::chrono::steady_clock;
  using PlainStream = boost::beast::tcp_stream;
  using SecureStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  // How an operation ended: its error, and the bytes it moved when it moves any.
  struct Completion {
    boost::system::error_code error;
    std::size_t bytes = 0;
  };

  explicit DeadlineStream(std::shared_ptr<ClientTls> tls = nullptr);
  ~DeadlineStream();
  DeadlineStream(const DeadlineStream&) = delete;
  DeadlineStream& operator=(const DeadlineStream&) = delete;

  // Resolves `host` and connects (and makes the TLS handshake) within
  // `timeout`; throws NetworkError naming host and port (and the time-out
  // when it passed).
  void connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    connect(host, port, Clock::now() + timeout, timeout);
  }
  // The same by `deadline`; `timeout` is what a message says was exceeded.
  void connect(const std::string& host, std::uint16_t port, Clock::time_point deadline,
               std::chrono::milliseconds timeout);

  // Starts the time-out that the following operations share.
  void setDeadline(std::chrono::milliseconds timeout) { lowest().expires_after(timeout); }
  void setDeadline(Clock::time_point deadline) { lowest().expires_at(deadline); }
  void clearDeadline() { lowest().expires_never(); }

  // Runs one asynchronous operation to its end. `start` receives the stream
  // (PlainStream or SecureStream: a generic lambda serves both) and a
  // completion handler taking (error_code[, bytes or endpoint]), and must
  // start exactly one operation on that stream.
  template <typename Start>
  Completion run(Start&& start) {
    Completion result{boost::asio::error::would_block, 0};
    Recorder recorder{result};
    if (secure_) {
      start(*secure_, recorder);
    } else {
      start(plain_, recorder);
    }
    io_.restart();
    io_.run();
    return result;
  }

  bool isOpen() const { return lowest().socket().is_open(); }
  // Whether the connection is open and nothing came on it since the last
  // reply was read: no byte, no close. A kept connection that is not quiet was
  // closed by its server or holds bytes no one asked for, and is not used.
  bool isQuiet();
  void close();

  bool isSecure() const { return tls_ != nullptr; }
  // The server's certificate of the open TLS connection; null over plain TCP.
  // Valid while the connection is.
  const X509* peerCertificate();

  // "host:port", for messages.
  const std::string& peer() const { return peer_; }
  // True when `ec` says the deadline passed.
  static bool timedOut(const boost::system::error_code& ec);

 private:
  struct Recorder {
    Completion& completion;
    void operator()(boost::system::error_code ec) const { completion.error = ec; }
    void operator()(boost::system::error_code ec, std::size_t bytes) const { completion = {ec, bytes}; }
    template <typename Endpoint>
    void operator()(boost::system::error_code ec, const Endpoint&) const {
      completion.error = ec;
    }
  };

  PlainStream& lowest() { return secure_ ? boost::beast::get_lowest_layer(*secure_) : plain_; }
  const PlainStream& lowest() const { return secure_ ? boost::beast::get_lowest_layer(*secure_) : plain_; }
  boost::asio::ip::tcp::resolver::results_type resolve(const std::string& host, std::uint16_t port,
                                                       Clock::time_point deadline, std::chrono::milliseconds timeout);
  void handshake(const std::string& host, std::chrono::milliseconds timeout);

  boost::asio::io_context io_{1};
  std::shared_ptr<ClientTls> tls_;
  PlainStream plain_{io_};
  // Made anew at each connect over TLS: an SSL object serves one connection.
  std::optional<SecureStream> secure_;
  std::string peer_;
};

}  // namespace korvo::platform::net
