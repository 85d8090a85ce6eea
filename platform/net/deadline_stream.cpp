/*
 * Builds a blocking TCP client connection out of asynchronous Asio operations, each driven to its
 * end on the stream's own io_context. connect() drops the old connection, records the peer name
 * for messages, turns the host into endpoints and connects, with the name lookup and the connect
 * sharing one deadline. Failures are thrown as NetworkError, either timed out or unreachable. Once
 * connected, the stream has no deadline until the caller sets one.
 */
#include "platform/net/deadline_stream.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <vector>

#include "platform/error.h"

namespace korvo::platform::net {
namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

std::string milliseconds(std::chrono::milliseconds timeout) { return std::to_string(timeout.count()) + " ms"; }

}  // namespace

// A cancelled Asio operation reports operation_aborted and Beast's stream timer reports timeout;
// both count as the deadline having passed.
bool DeadlineStream::timedOut(const boost::system::error_code& ec) {
  return ec == beast::error::timeout || ec == asio::error::operation_aborted;
}

// Name resolution may wait on a name server: the connection's deadline bounds it.
asio::ip::tcp::resolver::results_type DeadlineStream::resolve(const std::string& host, std::uint16_t port,
                                                              std::chrono::steady_clock::time_point deadline,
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
                           // Without this, run() below would go on waiting for the timer although
                           // the answer is in.
                           timer.cancel();
                         });
  timer.async_wait([&](boost::system::error_code e) {
    if (e) return;
    expired = true;
    resolver.cancel();
  });
  // A context that ran out of work stays stopped until restart(). run() returns after both
  // handlers have finished, so the locals they capture by reference outlive them.
  io_.restart();
  io_.run();
  // Tested before ec, because cancelling the resolver also leaves an error in ec, which would read
  // as unreachable.
  if (expired) {
    throw NetworkError(NetworkError::Kind::timedOut,
                       "Cannot connect to " + peer_ + ": no answer within " + milliseconds(timeout));
  }
  if (ec) throw NetworkError(NetworkError::Kind::unreachable, "Cannot connect to " + peer_ + ": " + ec.message());
  return endpoints;
}

void DeadlineStream::connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
  close();
  peer_ = host + ":" + std::to_string(port);
  const auto deadline = std::chrono::steady_clock::now() + timeout;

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

  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A lookup that took 1200 ms of 5000 leaves at most 3800 for connecting. The floor of 1 ms keeps
  // the expiry positive when nothing is left.
  stream_.expires_after(std::max(left, std::chrono::milliseconds(1)));
  const auto ec = run([&](auto handler) { stream_.async_connect(endpoints, std::move(handler)); });
  if (ec) {
    close();
    if (timedOut(ec)) {
      throw NetworkError(NetworkError::Kind::timedOut,
                         "Cannot connect to " + peer_ + ": no answer within " + milliseconds(timeout));
    }
    throw NetworkError(NetworkError::Kind::unreachable, "Cannot connect to " + peer_ + ": " + ec.message());
  }
  // Otherwise the connect deadline would still be running during later operations.
  stream_.expires_never();
  boost::system::error_code ignored;
  stream_.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
}

void DeadlineStream::close() {
  if (!stream_.socket().is_open()) return;
  boost::system::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

}  // namespace korvo::platform::net
