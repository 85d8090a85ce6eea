#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/network_error.h"

namespace korvo::platform::net {

// A client TCP connection whose blocking operations all end by a deadline.
//
// Each operation runs as an asynchronous one on the stream's own io_context
// until it completes; beast::tcp_stream cancels it when the deadline set by
// setDeadline() passes, so a silent or trickling peer can never hold the
// caller for longer than the time-out. Not thread-safe: one thread per stream.
class DeadlineStream {
 public:
  DeadlineStream() = default;
  DeadlineStream(const DeadlineStream&) = delete;
  DeadlineStream& operator=(const DeadlineStream&) = delete;

  // Resolves `host` and connects within `timeout`; throws NetworkError naming
  // host and port (and the time-out when it passed).
  void connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);

  // Starts the time-out that the following operations share.
  void setDeadline(std::chrono::milliseconds timeout) { stream_.expires_after(timeout); }

  // Runs one asynchronous operation to its end. `start` receives a
  // completion handler taking (error_code, ...) and must start exactly one
  // operation on stream(). Returns the operation's error.
  template <typename Start>
  boost::system::error_code run(Start&& start) {
    boost::system::error_code result = boost::asio::error::would_block;
    start([&result](boost::system::error_code ec, auto&&...) { result = ec; });
    io_.restart();
    io_.run();
    return result;
  }

  boost::beast::tcp_stream& stream() { return stream_; }
  bool isOpen() const { return stream_.socket().is_open(); }
  void close();

  // "host:port", for messages.
  const std::string& peer() const { return peer_; }
  // True when `ec` says the deadline passed.
  static bool timedOut(const boost::system::error_code& ec);

 private:
  boost::asio::ip::tcp::resolver::results_type resolve(const std::string& host, std::uint16_t port,
                                                       std::chrono::steady_clock::time_point deadline,
                                                       std::chrono::milliseconds timeout);

  boost::asio::io_context io_{1};
  boost::beast::tcp_stream stream_{io_};
  std::string peer_;
};

}  // namespace korvo::platform::net
