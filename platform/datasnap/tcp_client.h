#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/datasnap/server_class.h"
#include "platform/json_depth.h"
#include "platform/net/network_error.h"

namespace korvo::platform::net {
class DeadlineStream;
}  // namespace korvo::platform::net

namespace korvo::platform::datasnap {

// A blocking client of our TCP transport (the wire format of tcp_codec.h):
// connects with credentials, prepares and executes server methods by
// "Class.Method" text. One connection is one server session. Every failure,
// the server's refusals and method errors included, is a korvo::Error
// carrying the server's message. The connect, and each message with its
// reply, must finish within the time-out; a reply announcing more than the
// cap is refused before anything is allocated for it. After a failure of the
// connection itself (time-out, lost connection, refused length) the client
// is closed and every later call fails. Not thread-safe: one thread per
// client.
struct TcpClientOptions {
  std::chrono::milliseconds timeout{30000};
  std::size_t maxReplyBytes = 16 * 1024 * 1024;
  // A reply nested deeper fails the call (JsonTooDeep) while it is parsed.
  std::size_t maxJsonDepth = kDefaultJsonMaxDepth;
};

class TcpClient {
 public:
  struct Parameter {
    std::string name;
    std::string direction;  // "in" or "return"
  };

  // Connects and authenticates.
  TcpClient(const std::string& host, std::uint16_t port, const std::string& user, const std::string& password,
            TcpClientOptions options = {});

  const std::string& sessionId() const { return sessionId_; }
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  bool isOpen() const;
  void close();

  std::vector<Parameter> prepare(const std::string& methodText);
  MethodResult execute(const std::string& methodText, const std::vector<std::string>& parameters = {});
  // The same call, answering the JSON text of the reply's whole value list.
  std::string executeValues(const std::string& methodText, const std::vector<std::string>& parameters);

  // Sends one raw payload and returns the raw reply payload; for tests.
  std::string exchange(const std::string& payload);

 private:
  [[noreturn]] void fail(const std::string& what, net::NetworkError::Kind kind = net::NetworkError::Kind::broken);
  // The result of a reply; the server's error reply as korvo::Error.
  nlohmann::json resultOf(const std::string& replyPayload) const;

  TcpClientOptions options_;
  std::unique_ptr<net::DeadlineStream> stream_;  // Asio stays in tcp_client.cpp
  std::string sessionId_;
};

}  // namespace korvo::platform::datasnap
