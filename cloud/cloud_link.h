#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>

#include "cloud/cloud_connection_options.h"
#include "cloud/dbx_command.h"

namespace korvo::platform::net {
class HttpClient;
}  // namespace korvo::platform::net
namespace korvo::platform::datasnap {
class TcpClient;
}  // namespace korvo::platform::datasnap

namespace korvo::cloud {

// Where a cloud connection goes: a station's cloud document server, and the
// DataSnap context of its REST paths.
struct CloudServer {
  std::string host;
  std::uint16_t port = 0;
  std::string datasnapContext;

  auto operator<=>(const CloudServer&) const = default;
  // "host:port", for messages.
  std::string address() const { return host + ":" + std::to_string(port); }
};

// One connection to a cloud document server: the network client of the
// transport and the DataSnap connection over it, with what the server keeps
// for it (the REST session; the TCP login and the parameter lists already
// asked for).
//
// Made open: the constructor connects (and logs in over TCP) within the
// options' time-out and throws korvo::Error otherwise. It may carry any
// number of calls, one after another: a client whose socket the server
// closed, or one that failed, connects again at its next request, and a
// request whose kept socket died before its reply began is sent once more
// (the cloud's requests are all reads). Destroying it ends the server
// session, if one was opened, and closes the socket. One thread at a time.
class CloudLink {
 public:
  CloudLink(CloudServer server, const CloudConnectionOptions& options);
  ~CloudLink();
  CloudLink(const CloudLink&) = delete;
  CloudLink& operator=(const CloudLink&) = delete;

  const CloudServer& server() const { return server_; }
  TDBXConnection& dbx() { return *dbx_; }
  // The server's certificate while connected over TLS; null otherwise.
  const X509* peerCertificate();

  // What the network client did since the last time it was asked: the
  // connections it made (the first included) and the requests it sent again.
  struct Traffic {
    std::uint64_t connections = 0;
    std::uint64_t resent = 0;
  };
  Traffic trafficSinceAsked();

  // Ends the server session now, within `within` when given (else the
  // options' time-out); false when the server could not be reached for it
  // (the server then expires the session by itself).
  bool endSession(std::optional<std::chrono::milliseconds> within = std::nullopt) noexcept;
  // Closes the socket without ending the server session: for a server that
  // did not answer the end of another one.
  void abandon() noexcept;

 private:
  CloudServer server_;
  std::unique_ptr<platform::net::HttpClient> http_;
  std::unique_ptr<platform::datasnap::TcpClient> tcp_;
  std::unique_ptr<TDBXConnection> dbx_;
  Traffic reported_;
  bool ended_ = false;
};

}  // namespace korvo::cloud
