#pragma once

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>

#include "platform/datasnap/call_pool.h"
#include "platform/datasnap/class_registry.h"
#include "platform/datasnap/connection_set.h"
#include "platform/datasnap/login_gate.h"
#include "platform/datasnap/session.h"
#include "platform/datasnap/tcp_codec.h"
#include "platform/datasnap/transport_limits.h"

namespace korvo::platform::datasnap {

// Everything a TCP connection needs from its server; must outlive it.
struct TcpServices {
  const ClassRegistry& registry;
  LoginGate& logins;
  CallPool& calls;
  const TransportLimits& limits;
  ConnectionSet& set;
};

// One TCP connection: the session lives as long as the connection. The
// first message must be a connect with accepted credentials; a refused
// caller gets the error reply and the connection closes. Messages are
// handled one at a time, so the session's calls run one after another.
class TcpConnection final : public TrackedConnection, public std::enable_shared_from_this<TcpConnection> {
 public:
  // `peer`: the caller's address (see peerAddressOf).
  TcpConnection(boost::asio::ip::tcp::socket socket, boost::asio::ip::address peer, const TcpServices& services);
  ~TcpConnection() override;

  void start();
  void close() override;

 private:
  void readLength();
  void readPayload(std::uint32_t length);
  void handle(std::string payload);
  void execute(tcp_protocol::ExecuteMessage message);
  // Runs one call on this connection's session; the reply payload.
  std::string run(const ServerClass& serverClass, std::size_t method, const std::vector<std::string>& parameters);
  void reply(std::string payload, bool thenClose);
  void armTimer(std::chrono::milliseconds timeout);
  void shutdown();

  boost::asio::ip::tcp::socket socket_;
  const boost::asio::ip::address peer_;  // what the login gate counts by
  boost::asio::steady_timer timer_;
  const TcpServices& services_;
  std::array<unsigned char, tcp_protocol::kLengthBytes> length_{};
  std::string payload_;
  std::string outgoing_;
  std::shared_ptr<Session> session_;
  std::atomic<bool> closing_{false};
};

}  // namespace korvo::platform::datasnap
