#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <openssl/types.h>

#include "platform/net/network_error.h"

namespace korvo::platform::net {

class DeadlineStream;

class ClientTls;

struct HttpClientOptions {
  // Bounds the connect, and separately each request from its first byte
  // written to the last byte of its reply read (a resend included).
  std::chrono::milliseconds timeout{15000};
  // The largest reply body accepted; a longer one fails the request.
  std::size_t maxReplyBytes = 16 * 1024 * 1024;
  // Sent as "Authorization: Basic ..." when either is not empty.
  std::string user;
  std::string password;
  // HTTPS when set: the server's certificate is verified by it.
  std::shared_ptr<ClientTls> tls;
  // Whether every request of this client may run twice on the server
  // (reads only): a request whose kept connection turns out dead before
  // any byte of the reply arrived is then sent once more on a new one.
  bool resendOnDeadConnection = false;
};

struct HttpReply {
  unsigned status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of that name (matched without regard to case), or "".
  std::string header(std::string_view name) const;
};

// A blocking HTTP/1.1 client of one server on Boost.Beast: one kept-alive
// connection, requests one after the other. connect() makes the TCP
// connection; a request after a reply that closed it, or on a connection
// that is no longer quiet (the server closed it, or sent bytes no one asked
// for), connects again first. Every failure (connect, time-out, a reply that
// is too long or not HTTP) is a korvo::Error naming the server; after one the
// connection is closed. Not thread-safe: one thread per client.
class HttpClient {
 public:
  HttpClient(std::string host, std::uint16_t port, HttpClientOptions options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void connect();
  bool isConnected() const;
  void close();
  // Whether the connection is open and nothing arrived on it since the last
  // reply (DeadlineStream::isQuiet).
  bool isQuiet();
  // The server's certificate over HTTPS while connected; null otherwise.
  const X509* peerCertificate();

  HttpReply request(std::string_view verb, const std::string& target, const std::string& body = {},
                    const std::vector<std::pair<std::string, std::string>>& headers = {});

  // The time-out of what follows (HttpClientOptions::timeout).
  void setTimeout(std::chrono::milliseconds timeout) { options_.timeout = timeout; }

  // Connections made, and requests sent again on a new one, since construction.
  std::uint64_t connectionsMade() const { return connectionsMade_; }
  std::uint64_t requestsResent() const { return requestsResent_; }

  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }

 private:
  // One attempt by `deadline`; nothing when it may be resent: the connection
  // had carried a reply before and died before a byte of this one came.
  std::optional<HttpReply> exchange(std::string_view verb, const std::string& target, const std::string& body,
                                    const std::vector<std::pair<std::string, std::string>>& headers,
                                    std::chrono::steady_clock::time_point deadline, bool mayResend);

  std::string host_;
  std::uint16_t port_;
  HttpClientOptions options_;
  std::string authorization_;
  std::unique_ptr<DeadlineStream> stream_;
  // Replies read on the current connection.
  unsigned repliesOnConnection_ = 0;
  std::uint64_t connectionsMade_ = 0;
  std::uint64_t requestsResent_ = 0;  // Asio stays in http_client.cpp
};

}  // namespace korvo::platform::net
