#pragma once

#include <boost/asio/ssl/context.hpp>
#include <filesystem>
#include <optional>

namespace korvo::platform::net {

// How a client trusts the servers it reaches over TLS: TLS 1.2 or 1.3 only,
// the server's certificate verified against the system's store
// (ca-certificates) or, when `authorities` names a PEM file, against the
// certificates in that file alone. The host name is checked per connection
// (DeadlineStream). Throws korvo::Error naming the file when it cannot be
// read or holds no certificate.
//
// One context serves every connection of a client, on any thread: OpenSSL
// makes each connection's state from it without changing it.
class ClientTls {
 public:
  explicit ClientTls(std::optional<std::filesystem::path> authorities = std::nullopt);
  ClientTls(const ClientTls&) = delete;
  ClientTls& operator=(const ClientTls&) = delete;

  boost::asio::ssl::context& context() { return context_; }
  // The file named at construction; none for the system's store.
  const std::optional<std::filesystem::path>& authorities() const { return authorities_; }

 private:
  boost::asio::ssl::context context_;
  std::optional<std::filesystem::path> authorities_;
};

}  // namespace korvo::platform::net
