/*
 * Binds a TCP port during construction, then accepts connections one after another on a strand.
 * Starting posts the first accept, each completion begins the next at once or after a short timer,
 * and closing posts to the same strand, so acceptor and timer are not used by two handlers at
 * once. Pending handlers hold a shared pointer, so a shared_ptr must own the object before it is
 * started or closed.
 */
#include "platform/datasnap/listener.h"

#include <boost/asio/post.hpp>
#include <future>

#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace asio = boost::asio;
using asio::ip::tcp;

Listener::Listener(asio::io_context& io, const std::string& address, std::uint16_t port, std::string what,
                   ContextChooser contextFor, AcceptHandler onAccept)
    : io_(io),
      strand_(asio::make_strand(io)),
      acceptor_(strand_),
      retry_(strand_),
      contextFor_(std::move(contextFor)),
      onAccept_(std::move(onAccept)) {
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) throw Error("Invalid listen address " + address + ": " + ec.message());
  const tcp::endpoint endpoint{ip, port};
  // Captures ec by reference, so the message carries the error of whichever step has just failed.
  auto fail = [&](const char* step) {
    throw Error("Cannot " + std::string(step) + " " + what + " port " + std::to_string(port) + ": " + ec.message());
  };
  acceptor_.open(endpoint.protocol(), ec);
  if (ec) fail("open");
  // A restart must bind again at once even while old connections linger.
  acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (ec) fail("configure");
  acceptor_.bind(endpoint, ec);
  if (ec) fail("bind");
  acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) fail("listen on");
  // Read back from the socket because with port 0 the system picks a free one.
  port_ = acceptor_.local_endpoint().port();
}

void Listener::start() {
  asio::post(strand_, [self = shared_from_this()] { self->accept(); });
}

void Listener::accept() {
  // The context is chosen before a connection arrives, so a failed accept uses up a choice too.
  acceptor_.async_accept(contextFor_(), [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
    // A close may run while this completion is queued; the accepted socket is then dropped, which
    // closes it.
    if (!self->acceptor_.is_open()) return;
    if (!ec) {
      self->onAccept_(std::move(socket));
      self->accept();
      return;
    }
    // Errors such as too many open files pass: try again shortly.
    self->retry_.expires_after(std::chrono::milliseconds(50));
    // Expiry and cancellation both end here, so the open check, not the error code, decides
    // whether to go on.
    self->retry_.async_wait([self](boost::system::error_code) {
      if (self->acceptor_.is_open()) self->accept();
    });
  });
}

void Listener::close() {
  auto self = shared_from_this();
  auto closed = std::make_shared<std::promise<void>>();
  auto done = closed->get_future();
  asio::post(strand_, [self, closed] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->retry_.cancel();
    closed->set_value();
  });
  // A stopped io_context does not run the posted handler, so waiting for it would block.
  if (!io_.stopped()) done.wait();
}

}  // namespace korvo::platform::datasnap
