#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/datasnap/body_budget.h"
#include "platform/datasnap/call_pool.h"
#include "platform/datasnap/connection_set.h"
#include "platform/datasnap/rest_service.h"
#include "platform/datasnap/transport_limits.h"

namespace korvo::platform::datasnap {

// One HTTP connection: reads requests one at a time under the limits, hands
// each to the call pool (a method may block on its database), and writes the
// answer back on the connection's own network thread (the one io_context
// thread it was given; see Server). Keeps the connection alive between
// requests until the idle time-out. A new connection has a shorter time for
// its first header, and so has a connection between requests until its
// caller authenticated; until then it may be closed to make room.
//
// A request's header is read and judged first; its body is read only when
// the caller is authenticated (or the request may carry one) and the body
// fits in the server's budget, so callers who have not logged in never make
// the server hold more than a header.
//
// Over TLS (HttpsConnection) the handshake comes first, within the time for
// the first request; the connection keeps the TLS context it started with,
// so a certificate reloaded meanwhile applies to later connections only.
template <typename Stream>
class BasicHttpConnection final : public TrackedConnection,
                                  public std::enable_shared_from_this<BasicHttpConnection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;
  // What the stream needs besides the socket: nothing, or the TLS context.
  using StreamContext = std::conditional_t<kTls, std::shared_ptr<boost::asio::ssl::context>, std::nullptr_t>;

  // `peer`: the caller's address (see peerAddressOf).
  BasicHttpConnection(boost::asio::ip::tcp::socket socket, boost::asio::ip::address peer, StreamContext context,
                      const RestService& service, CallPool& calls, const TransportLimits& limits, BodyBudget& bodies,
                      ConnectionSet& set);
  ~BasicHttpConnection() override;

  void start();
  void close() override;

 private:
  void awaitRequest();
  void collectHeader();
  void readRequest();
  void onHeader(boost::beast::error_code ec, std::size_t headerBytes);
  void readBody();
  void onRead(boost::beast::error_code ec);
  // Answers a read error; false when there was none.
  bool failedRead(boost::beast::error_code ec);
  void answer(HttpReply reply);
  void refuse(boost::beast::http::status status, std::string_view message);
  void lingerClose();
  void drain();
  void shutdown();
  boost::beast::tcp_stream& tcp() { return boost::beast::get_lowest_layer(stream_); }

  StreamContext context_;  // outlives the stream that uses it
  Stream stream_;
  boost::beast::flat_buffer buffer_;
  std::size_t headerScanned_ = 0;  // bytes of buffer_ known to hold no blank line
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::optional<Admission> admission_;
  std::optional<BodyBudget::Lease> bodyLease_;
  boost::beast::http::response<boost::beast::http::empty_body> continue_;
  bool head_ = false;
  std::shared_ptr<HttpReply> response_;
  const RestService& service_;
  CallPool& calls_;
  const TransportLimits& limits_;
  BodyBudget& bodies_;
  ConnectionSet& set_;
  std::atomic<bool> closing_{false};
  boost::asio::ip::address peer_;  // see peerAddressOf
};

using HttpConnection = BasicHttpConnection<boost::beast::tcp_stream>;
using HttpsConnection = BasicHttpConnection<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

}  // namespace korvo::platform::datasnap
