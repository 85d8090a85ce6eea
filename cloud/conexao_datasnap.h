#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cloud/cloud_connection_options.h"
#include "cloud/cloud_link.h"
#include "cloud/dbx_command.h"
#include "platform/settings.h"

namespace korvo::cloud {

// The DataSnap client connection to the cloud document server. Its
// parameters are a name/value list whose names match without regard to
// case; it is made with HostName "localhost", Port "41000",
// CommunicationProtocol "tcp/ip", DatasnapContext "datasnap/" and Filters
// "{}". Open() reads HostName and Port as they are at that moment and takes
// a connection to that server: with a pool, one it keeps (that reached its
// server before) or a new one; without, a new one. Making a new one makes
// the TCP connection (for our TCP transport also the login), so an open
// connection is one that reached its server; it fails with korvo::Error
// otherwise and stays closed. Close() gives a kept connection back to its
// pool, and ends the server session and the TCP connection of any other.
// Used by one thread at a time.
class CloudLinkPool;

class ConexaoMongoWebService {
 public:
  explicit ConexaoMongoWebService(CloudConnectionOptions options = {}, std::shared_ptr<CloudLinkPool> pool = nullptr);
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

  // Open() on a new connection whatever the pool keeps, closed (never kept)
  // by Close(): for a check that a connection can be made.
  void openNew();
  // The server's certificate while open over TLS; null otherwise.
  const X509* peerCertificate();

  const CloudConnectionOptions& options() const { return options_; }

 private:
  CloudServer server() const;

  struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  CloudConnectionOptions options_;
  std::shared_ptr<CloudLinkPool> pool_;
  std::map<std::string, std::string, CaseInsensitiveLess> params_;
  std::unique_ptr<CloudLink> link_;
  bool linkIsKept_ = false;  // link_ came from pool_ and goes back to it
};

// Makes a closed cloud connection component; every call that talks to the
// cloud server makes its own. The components of one factory share one pool
// of kept connections (unless cloud.pool_size is 0), and a kept connection
// carries one call at a time, so that calls of different sessions never
// share a reply.
using CloudConnectionFactory = std::function<std::unique_ptr<ConexaoMongoWebService>()>;

// The cloud connections of a program: the factory its calls use, and the
// pool behind it (none when cloud.pool_size is 0), whose figures an operator
// reads. Options read once from `settings`; throws korvo::Error as
// CloudConnectionOptions::fromSettings does.
struct CloudConnections {
  std::shared_ptr<CloudLinkPool> pool;
  CloudConnectionFactory factory;

  static CloudConnections fromSettings(const platform::Settings& settings);
};

// The factory of CloudConnections::fromSettings(settings).
CloudConnectionFactory cloudConnectionFactory(const platform::Settings& settings);

}  // namespace korvo::cloud
