#pragma once

// A store for the method benchmarks: the service's remote-method server with
// its own log writer and kept ERP attachments, a configuration database with
// one serving station, a demo ERP database on the Firebird test server, and
// the stand-in cloud server answering the demo branch figures on loopback.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/conexao_datasnap.h"
#include "core/call_configuration_reads.h"
#include "platform/datasnap/server.h"
#include "platform/firebird/attachment_pool.h"
#include "platform/firebird/connection.h"
#include "platform/firebird/statement_watch.h"
#include "platform/settings.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/test_server.h"
#include "tests/support/rest_session.h"
#include "util/log_korvo.h"

namespace korvo::bench {

struct StoreOptions {
  // An ERP database already filled by erp_demo_generate (host/port:path);
  // empty: a scratch one filled at `scale` and dropped at the end.
  std::string database;
  double scale = 0.05;
  // How long the cloud server takes to answer a balance query.
  std::chrono::milliseconds cloudDelay{0};
  // Demo customers to call for (codes 1, 2, ...).
  int customers = 8;
  // Threads that run remote calls; 0 keeps the service's default.
  int callThreads = 0;
  // Cloud connections kept per server (cloud.pool_size); -1 keeps the default.
  int cloudPoolSize = -1;
  // The port the serving station names for the cloud server; 0: the
  // stand-in's own HTTP port. A benchmark that puts something between the
  // service and the cloud (a proxy) names that instead.
  std::uint16_t cloudPort = 0;
  // A second stand-in that speaks HTTPS, with a certificate of a CA made for
  // the store, and a REST client that trusts that CA (useCloud(Rest, true)).
  bool secureCloud = false;
};

class BenchStore {
 public:
  explicit BenchStore(const StoreOptions& options);
  ~BenchStore();
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

  const platform::firebird::ConnectionOptions& erp() const { return erp_; }
  const std::vector<erp_testing::DemoCustomer>& customers() const { return customers_; }
  std::uint16_t httpPort() const { return remote_->httpPort(); }
  std::uint16_t tcpPort() const { return remote_->tcpPort(); }
  // The stand-in, or the one that speaks HTTPS (StoreOptions::secureCloud).
  testing::CloudTestServer& cloud(bool secure = false) { return secure ? *secureCloud_ : cloud_; }
  // The stand-in's port for `transport`, over TLS or not.
  std::uint16_t cloudPort(cloud::CloudTransport transport, bool secure = false) const;

  // Calls that start from now on reach the cloud over `transport`, over TLS
  // or not (at first the cloud.transport setting, plain). The station's port
  // does not change: what listens at StoreOptions::cloudPort must lead to
  // cloudPort(transport, secure). Over TLS only REST: the stand-in's TCP
  // transport speaks none.
  void useCloud(cloud::CloudTransport transport, bool secure = false);

 private:
  // The one serving station names the cloud server at 127.0.0.1:`cloudPort`.
  void writeConfiguration(std::uint16_t cloudPort);

  erp_testing::TestServer server_ = erp_testing::testServer();
  std::optional<erp_testing::ErpDatabase> scratch_;
  platform::firebird::ConnectionOptions erp_;
  std::vector<erp_testing::DemoCustomer> customers_;
  std::filesystem::path directory_;
  platform::Settings settings_;
  testing::CloudTestServer cloud_;
  std::unique_ptr<testing::CloudTestServer> secureCloud_;
  std::unique_ptr<util::TLogKorvo> log_;
  std::shared_ptr<platform::firebird::AttachmentPool> pool_ = std::make_shared<platform::firebird::AttachmentPool>(64);
  // What the service wires into every call (service_module.cpp): the
  // configuration reads kept until the store changes, the statement watch.
  std::shared_ptr<platform::firebird::StatementWatch> watch_ = std::make_shared<platform::firebird::StatementWatch>();
  core::TFrmDM dataModule_{platform::Settings{}, [](const std::string&) {}};
  core::CallConfigurationReads configurationReads_{dataModule_, util::TEnumSistema::DavudizevuRazidiz};
  enum class CloudRoute { rest, tcp, restTls };
  std::atomic<CloudRoute> cloudRoute_{CloudRoute::rest};
  std::unique_ptr<platform::datasnap::Server> remote_;
};

using RestSession = testing::RestSession;

// What a benchmark does with the value of each of its own options.
using OptionHandlers = std::map<std::string, std::function<void(const std::string& value)>, std::less<>>;

// Reads a store benchmark's command line of "--option value" pairs: its own
// options go to `handlers`, --database and --scale to `store`; --help prints
// `usage` and exits, and anything else throws.
void parseCommandLine(int argc, char** argv, StoreOptions& store, OptionHandlers handlers, const char* usage);

// The p-th percentile (0 to 100) of `samples`, nearest rank.
double percentile(std::vector<double> samples, double p);

}  // namespace korvo::bench
