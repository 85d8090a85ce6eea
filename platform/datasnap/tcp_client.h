#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datasnap/server_class.h"

namespace korvo::platform::datasnap {

// A blocking client of our TCP transport (the wire format of tcp_codec.h):
// connects with credentials, prepares and executes server methods by
// "Class.Method" text. One connection is one server session. Every failure,
// the server's refusals and method errors included, is a korvo::Error
// carrying the server's message. Not thread-safe: one thread per client.
class TcpClient {
 public:
  struct Parameter {
    std::string name;
    std::string direction;  // "in" or "return"
  };

  // Connects and authenticates.
  TcpClient(const std::string& host, std::uint16_t port, const std::string& user, const std::string& password);

  const std::string& sessionId() const { return sessionId_; }

  std::vector<Parameter> prepare(const std::string& methodText);
  MethodResult execute(const std::string& methodText, const std::vector<std::string>& parameters = {});

  // Sends one raw payload and returns the raw reply payload; for tests.
  std::string exchange(const std::string& payload);

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  std::string sessionId_;
};

}  // namespace korvo::platform::datasnap
