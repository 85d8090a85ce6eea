#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvo::platform::datasnap {

// Accepts connections on one port and hands each socket to `onAccept`, bound
// to the io_context that `contextFor` names for it (each run by one thread,
// so a connection's handlers never run at once and need no strand). Binding
// happens in the constructor so that a taken port fails start() at once with
// the system's message.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  using AcceptHandler = std::function<void(boost::asio::ip::tcp::socket)>;
  using ContextChooser = std::function<boost::asio::io_context&()>;

  // Throws korvo::Error naming `what` and the port, with the OS message.
  // The listener itself runs on `io`.
  Listener(boost::asio::io_context& io, const std::string& address, std::uint16_t port, std::string what,
           ContextChooser contextFor, AcceptHandler onAccept);

  std::uint16_t port() const { return port_; }

  void start();
  // Stops accepting; while the io threads run, returns once the acceptor is
  // closed. Never call it from an io thread.
  void close();

 private:
  void accept();

  boost::asio::io_context& io_;
  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  std::uint16_t port_ = 0;
  ContextChooser contextFor_;
  AcceptHandler onAccept_;
};

}  // namespace korvo::platform::datasnap
