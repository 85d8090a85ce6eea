#pragma once

// A loopback TCP server for client tests that need a peer misbehaving at the
// byte level: it accepts connections on a free port and runs a scripted
// behaviour on each, on its own thread. Only Asio's forward declarations come
// in here; a test that reads or writes the socket includes what it uses.

#include <boost/asio/ts/netfwd.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace korvo::testing {

class RawServer {
 public:
  // boost::asio::ip::tcp::socket, named without its definition.
  using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp>;
  using Behaviour = std::function<void(Socket&)>;

  explicit RawServer(Behaviour behaviour);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::uint16_t port() const;
  int accepted() const;

  // Reads until the peer closes or `limit` passes; for behaviours that hold
  // a connection open without answering.
  static void holdSilently(Socket& socket, std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvo::testing
