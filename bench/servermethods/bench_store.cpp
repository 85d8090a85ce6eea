#include "bench/servermethods/bench_store.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "servermethods/remote_method_server.h"
#include "tests/datasnap/test_support.h"
#include "tests/erp/erp_fixture.h"
#include "tests/support/station_row.h"
#include "tests/support/test_certificates.h"

namespace korvo::bench {

namespace {

// The demo branch figures: two other branches, every crediário figure set.
constexpr const char* kFigures =
    R"({"diasVencimento":12,"crediarioVencido":150.5,"crediarioAVencer":320,"crediarioEmitido":900,)"
    R"("crediarioPago":429.5,"categoriaFinanceira":[{"saldoReceber":150.5,"saldoCheque":0,"saldoConsignado":40,)"
    R"("filial":2},{"saldoReceber":75.25,"saldoCheque":120,"saldoConsignado":0,"filial":3}],"pagamentoLocal":0})";

}  // namespace

BenchStore::BenchStore(const StoreOptions& options) : settings_(platform::datasnap::testing::loopbackSettings()) {
  if (auto problem = erp_testing::serverUnavailable(server_)) throw std::runtime_error(*problem);
  erp_ = server_.options;
  if (!options.database.empty()) {
    erp_.database = options.database;
  } else {
    scratch_.emplace(server_);
    erp_ = scratch_->options();
    platform::firebird::Connection connection(erp_);
    erp_testing::DemoOptions demo;
    demo.scale = erp_testing::DemoScale{}.scaledBy(options.scale);
    demo.today = erp_testing::daysFromToday(0);
    erp_testing::generateDemoData(connection, demo);
  }
  {
    platform::firebird::Connection connection(erp_);
    for (int code = 1; code <= options.customers; ++code) {
      customers_.push_back(erp_testing::demoCustomer(connection, code));
    }
  }

  cloud_.setFigures(kFigures);
  if (options.cloudDelay.count() > 0) {
    for (const char* method : {"FindDocumentCategoriaFinanceiraSaldo", "FindDocumentSaldoCrediarioCliente"}) {
      cloud_.script(method, testing::CloudScript::after(options.cloudDelay));
    }
  }
  settings_.set(platform::setting::kCloudUser, cloud_.options().user);
  settings_.set(platform::setting::kCloudPassword, cloud_.options().password);
  // The test servers' few call threads would cap the sessions row; a store
  // runs with the service's default.
  settings_.set(platform::setting::kRemoteCallThreads,
                options.callThreads > 0 ? std::to_string(options.callThreads)
                                        : platform::Settings{}.text(platform::setting::kRemoteCallThreads));

  if (options.cloudPoolSize >= 0) {
    settings_.set(platform::setting::kCloudPoolSize, std::to_string(options.cloudPoolSize));
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "korvo-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  writeConfiguration(options.cloudPort ? options.cloudPort : cloud_.httpPort());

  // The service's own log writer: its lines are part of a call's cost.
  log_ = std::make_unique<util::TLogKorvo>(directory_.string() + "/", util::TEnumSistema::DavudizevuRazidiz);
  // The service's own factory, one per transport, so that a benchmark can
  // switch between them without a second store.
  useCloud(cloud::CloudConnectionOptions::fromSettings(settings_).transport);
  auto tcpSettings = settings_;
  tcpSettings.set(platform::setting::kCloudTransport, "tcp");
  auto restSettings = settings_;
  restSettings.set(platform::setting::kCloudTransport, "rest");
  cloud::CloudConnectionFactory restTls;
  if (options.secureCloud) {
    const auto certificates = testing::makeTestCertificates(directory_);
    testing::CloudTestServer::Options secure = cloud_.options();
    secure.tlsCertificate = certificates.server.certificate;
    secure.tlsPrivateKey = certificates.server.key;
    secureCloud_ = std::make_unique<testing::CloudTestServer>(secure);
    secureCloud_->setFigures(kFigures);
    auto tlsSettings = restSettings;
    tlsSettings.set(platform::setting::kCloudTls, "1");
    tlsSettings.set(platform::setting::kCloudTlsCaFile, certificates.ca.certificate.string());
    restTls = cloud::cloudConnectionFactory(tlsSettings);
  }
  cloud::CloudConnectionFactory cloudFactory = [this, rest = cloud::cloudConnectionFactory(restSettings),
                                                tcp = cloud::cloudConnectionFactory(tcpSettings), restTls] {
    switch (cloudRoute_.load()) {
      case CloudRoute::tcp:
        return tcp();
      case CloudRoute::restTls:
        return restTls();
      case CloudRoute::rest:
        break;
    }
    return rest();
  };
  remote_ = makeRemoteMethodServer(settings_, [this, cloudFactory] {
    TIntegradorDependencias dependencies;
    dependencies.registrar = [this](const IntegradorLine& line) { log_->Registra(line.text); };
    dependencies.listarEstacoesAtivas = configurationReads_.activeStations();
    dependencies.podeExecutar = configurationReads_.runFlag();
    dependencies.erpConnection = server_.options;
    dependencies.erpConnection.pool = pool_;
    dependencies.erpConnection.watch = watch_;
    dependencies.cloudConnection = cloudFactory;
    return std::make_unique<TIntegrador>(settings_, std::move(dependencies));
  });
  remote_->setHttpPort(0);
  remote_->start();
}

// Creates the configuration database in directory_, then adds the service row and the station row.
// AtualizarBancoDados comes before the inserts, since they need its tables.
void BenchStore::writeConfiguration(std::uint16_t cloudPort) {
  dataModule_.abrirAoLado(directory_);
  core::TControllerVersaoSistema(dataModule_).AtualizarBancoDados();
  auto& dm = dataModule_;
  auto guard = dm.bloquear();
  dm.SQLiteConnection().execute(
      "INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S')");
  // The database text must read host/port:path. "localhost/3050:/tmp/a.fdb" splits into machine
  // "localhost", port 3050 and file "/tmp/a.fdb". The colon is searched for after the slash and
  // only the first one counts, so a path may contain more. A port that is not a number makes
  // std::stoi throw.
  const auto& text = erp_.database;
  const auto slash = text.find('/');
  const auto colon = text.find(':', slash);
  testing::insertStation(dm.SQLiteConnection(), {.machine = text.substr(0, slash),
                                                 .erpPort = std::stoi(text.substr(slash + 1, colon - slash - 1)),
                                                 .erpFile = text.substr(colon + 1),
                                                 .datasnapServer = "127.0.0.1",
                                                 .datasnapPort = cloudPort});
}

std::uint16_t BenchStore::cloudPort(cloud::CloudTransport transport, bool secure) const {
  if (secure) {
    if (!secureCloud_ || transport != cloud::CloudTransport::Rest) {
      throw std::runtime_error("the store has no TLS cloud over this transport");
    }
    return secureCloud_->httpPort();
  }
  return transport == cloud::CloudTransport::Tcp ? cloud_.tcpPort() : cloud_.httpPort();
}

void BenchStore::useCloud(cloud::CloudTransport transport, bool secure) {
  cloudPort(transport, secure);  // refuses what the store cannot route
  cloudRoute_ =
      secure ? CloudRoute::restTls : (transport == cloud::CloudTransport::Tcp ? CloudRoute::tcp : CloudRoute::rest);
}

BenchStore::~BenchStore() {
  remote_.reset();
  // Pooled connections go while the database still exists: a scratch database is dropped only when
  // the members are destroyed, after this body.
  pool_->clear();
  // The log and the configuration database live in directory_, so both are closed before it is
  // removed.
  log_.reset();
  dataModule_.fechar();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

// Nearest-rank percentile: the result is one of the samples, never an interpolation. Takes a copy,
// so the caller's order survives sorting; no samples gives 0.
double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Ranks count from 1: for 10 samples, p = 50 gives rank 5 (index 4) and p = 95 gives ceil(9.5) =
  // 10 (index 9). The clamp lifts p = 0 from rank 0 to 1.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

void parseCommandLine(int argc, char** argv, StoreOptions& store, OptionHandlers handlers, const char* usage) {
  // try_emplace leaves a caller's own handler for the same option in place. The map is a by-value
  // copy, so these lambdas, which refer to store, do not end up in the caller's map.
  handlers.try_emplace("--database", [&store](const std::string& value) { store.database = value; });
  handlers.try_emplace("--scale", [&store](const std::string& value) { store.scale = std::stod(value); });
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help") {
      std::puts(usage);
      std::exit(0);
    }
    const auto handler = handlers.find(option);
    if (handler == handlers.end()) throw std::runtime_error("unknown option " + option);
    if (i + 1 >= argc) throw std::runtime_error(option + " needs a value");
    // Whatever follows an option is its value, even if it starts with dashes; the increment makes
    // the loop skip it.
    handler->second(argv[++i]);
  }
}

}  // namespace korvo::bench
