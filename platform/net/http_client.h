#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/network_error.h"

namespace korvo::platform::net {

class DeadlineStream;

struct HttpClientOptions {
  // Bounds the connect, and separately each request from its first byte
  // written to the last byte of its reply read.
  std::chrono::milliseconds timeout{15000};
  // The largest reply body accepted; a longer one fails the request.
  std::size_t maxReplyBytes = 16 * 1024 * 1024;
  // Sent as "Authorization: Basic ..." when either is not empty.
  std::string user;
  std::string password;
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
// connection; a request after a reply that closed it connects again. Every failure (connect, time-out, a reply that is
// too long or not HTTP) is a korvo::Error naming the server; after one the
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

  HttpReply request(std::string_view verb, const std::string& target, const std::string& body = {},
                    const std::vector<std::pair<std::string, std::string>>& headers = {});

  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }

 private:
  HttpReply exchange(std::string_view verb, const std::string& target, const std::string& body,
                     const std::vector<std::pair<std::string, std::string>>& headers);

  std::string host_;
  std::uint16_t port_;
  HttpClientOptions options_;
  std::string authorization_;
  std::unique_ptr<DeadlineStream> stream_;  // Asio stays in http_client.cpp
};

}  // namespace korvo::platform::net
