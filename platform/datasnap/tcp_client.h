#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <openssl/types.h>

#include "platform/datasnap/server_class.h"
#include "platform/json_depth.h"
#include "platform/net/network_error.h"

namespace korvo::platform::net {
class ClientTls;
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
// is closed and every later call fails, unless it may reconnect: then a
// message finding its connection closed, or no longer quiet (the server
// closed it, or sent bytes no one asked for), first connects and logs in
// again, and a message whose connection died before the first byte of its
// reply is sent once more on a new one, all within the message's time-out.
// Not thread-safe: one thread per client.
struct TcpClientOptions {
  std::chrono::milliseconds timeout{30000};
  std::size_t maxReplyBytes = 16 * 1024 * 1024;
  // A reply nested deeper fails the call (JsonTooDeep) while it is parsed.
  std::size_t maxJsonDepth = kDefaultJsonMaxDepth;
  // TLS when set: the server's certificate is verified by it.
  std::shared_ptr<net::ClientTls> tls;
  // Whether every message of this client may run twice on the server
  // (reads only), so that it may reconnect as said above.
  bool reconnect = false;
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
  // Whether the connection is open and nothing arrived on it since the last
  // reply (DeadlineStream::isQuiet).
  bool isQuiet();
  void close();
  // The server's certificate over TLS while connected; null otherwise.
  const X509* peerCertificate();

  std::vector<Parameter> prepare(const std::string& methodText);
  MethodResult execute(const std::string& methodText, const std::vector<std::string>& parameters = {});
  // The same call, answering the JSON text of the reply's whole value list.
  std::string executeValues(const std::string& methodText, const std::vector<std::string>& parameters);

  // Connections made (the first included), and messages sent again on a new
  // one, since construction.
  std::uint64_t connectionsMade() const { return connectionsMade_; }
  std::uint64_t messagesResent() const { return messagesResent_; }

  // Sends one raw payload and returns the raw reply payload; for tests.
  std::string exchange(const std::string& payload);

 private:
  [[noreturn]] void fail(const std::string& what, net::NetworkError::Kind kind = net::NetworkError::Kind::broken);
  // Logs in on the connection just made, by `deadline`.
  void logIn(std::chrono::steady_clock::time_point deadline);
  // One message and its reply by `deadline`; nothing when it may be sent
  // again: the connection had carried a reply and died before this one's
  // first byte.
  std::optional<std::string> attempt(const std::string& framed, std::chrono::steady_clock::time_point deadline,
                                     bool mayResend);
  // The result of a reply; the server's error reply as korvo::Error.
  nlohmann::json resultOf(const std::string& replyPayload) const;

  std::string host_;
  std::uint16_t port_;
  std::string connectMessage_;  // the login, kept for a reconnect
  TcpClientOptions options_;
  std::unique_ptr<net::DeadlineStream> stream_;  // Asio stays in tcp_client.cpp
  std::string sessionId_;
  unsigned repliesOnConnection_ = 0;
  std::uint64_t connectionsMade_ = 1;
  std::uint64_t messagesResent_ = 0;
};

}  // namespace korvo::platform::datasnap
