#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cloud/dbx_command.h"
#include "platform/json_depth.h"
#include "platform/settings.h"

namespace korvo::cloud {

enum class CloudTransport { Rest, Tcp };

// How a cloud connection reaches its server; read once from the settings
// cloud.transport, cloud.timeout_ms, cloud.max_reply_bytes, cloud.user,
// cloud.password and json.max_depth (docs/settings.md).
struct CloudConnectionOptions {
  CloudTransport transport = CloudTransport::Rest;
  std::chrono::milliseconds timeout{15000};
  std::size_t maxReplyBytes = 16 * 1024 * 1024;
  // Deepest nesting of a reply, and of a document inside one (json.max_depth).
  std::size_t maxJsonDepth = platform::kDefaultJsonMaxDepth;
  std::string user;
  std::string password;

  // Throws korvo::Error naming the setting when one is out of its range.
  static CloudConnectionOptions fromSettings(const platform::Settings& settings);
};

// The DataSnap client connection to the cloud document server. Its
// parameters are a name/value list whose names match without regard to
// case; it is made with HostName "localhost", Port "41000",
// CommunicationProtocol "tcp/ip", DatasnapContext "datasnap/" and Filters
// "{}". Open() reads HostName and Port as they are at that moment and makes
// the TCP connection to the server (for our TCP transport also the login),
// so an open connection is one that reached its server; it fails with
// korvo::Error otherwise and stays closed. Close() ends the server session
// and the TCP connection. Used by one thread at a time.
class ConexaoMongoWebService {
 public:
  explicit ConexaoMongoWebService(CloudConnectionOptions options = {});
  ~ConexaoMongoWebService();
  ConexaoMongoWebService(const ConexaoMongoWebService&) = delete;
  ConexaoMongoWebService& operator=(const ConexaoMongoWebService&) = delete;

  // The connection component's API keeps the names the cloud client was generated against.
  // NOLINTBEGIN(readability-identifier-naming)
  void SetParam(std::string_view name, std::string value);
  // The value of a parameter; empty when it is not set.
  std::string Param(std::string_view name) const;

  void Open();
  void Close() noexcept;
  bool Connected() const;

  // The connection that commands are made on while open; null when closed.
  TDBXConnection* DBXConnection();
  // NOLINTEND(readability-identifier-naming)

  const CloudConnectionOptions& options() const { return options_; }

 private:
  struct Link;
  struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  CloudConnectionOptions options_;
  std::map<std::string, std::string, CaseInsensitiveLess> params_;
  std::unique_ptr<Link> link_;
};

// Makes a fresh, closed cloud connection; every call that talks to the cloud
// server makes its own, so that calls of different sessions never share a
// host, a port or a reply.
using CloudConnectionFactory = std::function<std::unique_ptr<ConexaoMongoWebService>()>;

// A factory over options read once from `settings`.
CloudConnectionFactory cloudConnectionFactory(const platform::Settings& settings);

}  // namespace korvo::cloud
