#include "service/service_module.h"

#include <algorithm>
#include <iostream>

#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "core/estacao_servidora.h"
#include "platform/error.h"
#include "platform/firebird/connection.h"
#include "platform/metrics/process_figures.h"
#include "platform/metrics/text_exposition.h"
#include "platform/tls/certificate_facts.h"
#include "servermethods/integrador_log.h"
#include "servermethods/remote_method_server.h"
#include "service/health_report.h"
#include "service/metrics_page.h"

namespace korvo::service {
namespace {

// Writes may take half of the call threads (at least one): writes waiting on
// rows that other programs hold leave the other half to the reads.
std::size_t writeBudget(const platform::Settings& settings) {
  const auto threads = std::max<long long>(1, settings.integer(platform::setting::kRemoteCallThreads));
  return static_cast<std::size_t>(std::max<long long>(1, threads / 2));
}

// How long the calls get to end once their ERP statements are cancelled: the
// watch cuts an attachment that does not answer the cancel within a second.
constexpr std::chrono::seconds kGraceAfterCancel{3};

std::chrono::milliseconds callStuckAfter(const platform::Settings& settings) {
  return std::chrono::milliseconds(settings.integer(platform::setting::kErpConnectTimeoutMs) +
                                   settings.integer(platform::setting::kErpStatementTimeoutMs) +
                                   settings.integer(platform::setting::kCloudTimeoutMs)) +
         kGraceAfterCancel;
}

// The journal's KORVO_STATION: the key of the station's ESTACAO row,
// CONTRATO/FILIAL/PLATAFORMA, which names it among a fleet's journals.
std::string journalStation(const core::TModelEstacao& station) {
  return station.FContrato + "/" + std::to_string(station.FFilial) + "/" + std::to_string(station.FPlataforma);
}

}  // namespace

TKorvoDavudizevuRazidiz::TKorvoDavudizevuRazidiz(platform::Settings settings, std::string directory,
                                                 platform::JournalSender journal)
    : settings_(std::move(settings)),
      directory_(std::move(directory)),
      registry_(settings_.text(platform::setting::kRegistryRoot)),
      stopWait_(settings_.integer(platform::setting::kRemoteStopWaitMs)),
      calls_(std::make_shared<CallGate>(writeBudget(settings_))),
      measured_(settings_.integer(platform::setting::kOperatorMetrics) != 0),
      callStuckAfter_(callStuckAfter(settings_)),
      // As many as calls can run at once.
      erpAttachments_(std::make_shared<platform::firebird::AttachmentPool>(static_cast<std::size_t>(
          std::max<std::int64_t>(1, settings_.integer(platform::setting::kRemoteCallThreads))))),
      // Read once, so that bad cloud settings stop the service at once rather
      // than failing every balance call.
      cloudConnections_(cloud::CloudConnections::fromSettings(settings_)),
      dataModule_(settings_),
      callReads_(dataModule_, util::TEnumSistema::DavudizevuRazidiz),
      journal_(std::string(kServiceName), std::move(journal)) {
  server_ = makeRemoteMethodServer(
      settings_, [this] { return std::make_unique<TIntegrador>(settings_, integradorDependencies()); }, calls_,
      measured_ ? callFigures_ : nullptr);
  server_->setOperatorEndpoints(operatorEndpoints());
  server_->setLoginReport([this](std::string_view line) { tellOperator(line, platform::JournalPriority::warning); });
}

TKorvoDavudizevuRazidiz::~TKorvoDavudizevuRazidiz() {
  // The server goes first: its destruction waits for every call still in its
  // pool, so nothing a call uses is released under it.
  server_.reset();
  if (resourcesKept_) releaseResources();
}

TIntegradorDependencias TKorvoDavudizevuRazidiz::integradorDependencies() const {
  TIntegradorDependencias dependencies;
  dependencies.registrar = [this](const IntegradorLine& line) { writeLog(line.text, line.priority, line.method); };
  dependencies.listarEstacoesAtivas = callReads_.activeStations();
  dependencies.podeExecutar = callReads_.runFlag();
  dependencies.erpConnection = platform::firebird::ConnectionOptions::erp(settings_);
  dependencies.erpConnection.pool = erpAttachments_;
  dependencies.erpConnection.watch = erpStatements_;
  dependencies.cloudConnection = cloudConnections_.factory;
  if (measured_) dependencies.figures = callFigures_;
  return dependencies;
}

platform::datasnap::OperatorEndpoints TKorvoDavudizevuRazidiz::operatorEndpoints() const {
  platform::datasnap::OperatorEndpoints endpoints;
  endpoints.openToNetwork = settings_.integer(platform::setting::kOperatorOpenToNetwork) != 0;
  // The ERP's state comes from the statement watch either way; unmeasured,
  // no cloud call is recorded, so the cloud's state stays unknown.
  endpoints.health = [this] {
    return healthReport({stopping_.load(), server_->figures().calls, erpStatements_->figures().server,
                         callFigures_->cloud(), callStuckAfter_});
  };
  if (!measured_) return endpoints;
  endpoints.metrics = [this] {
    const MetricsSources sources{
        .calls = *callFigures_,
        .erp = erpStatements_->figures(),
        .transports = server_->figures(),
        // The server runs only while the log writer exists (see writeLog).
        .logLinesWritten = log_ ? log_->counts().written : 0,
        .logLinesFailed = log_ ? log_->counts().failed : 0,
        .journalEntriesDropped = journal_.droppedEntries(),
        .cloudConnections = cloudConnections_.pool ? std::optional(cloudConnections_.pool->figures()) : std::nullopt,
        .residentMemoryBytes = platform::metrics::residentMemoryBytes(),
        .openFileDescriptors = platform::metrics::openFileDescriptors(),
        .startTimeSeconds = std::chrono::duration<double>(startedAt_.time_since_epoch()).count(),
        .version = kVersion,
        .revision = kRevision,
    };
    return platform::datasnap::OperatorAnswer{200, std::string(platform::metrics::kTextContentType),
                                              metricsPage(sources)};
  };
  return endpoints;
}

bool TKorvoDavudizevuRazidiz::makingProgress() {
  const auto progress = server_->lookForProgress(callStuckAfter_);
  const bool moving = progress.networkAnswers && progress.callsMove;
  if (!moving && !stalled_) {
    std::cerr << kServiceName << ": watchdog ping held back: "
              << (progress.networkAnswers ? "no remote call has ended in " + std::to_string(callStuckAfter_.count()) +
                                                " ms while every call thread was taken"
                                          : std::string("the network threads did not answer the last probe"))
              << std::endl;
  }
  stalled_ = !moving;
  return moving;
}

std::string TKorvoDavudizevuRazidiz::descricao() {
  return "O KorvoDavudizevuRazidiz está na versão " + std::string(kVersion) + " - revisão:" + std::string(kRevision);
}

void TKorvoDavudizevuRazidiz::tellOperator(std::string_view line, platform::JournalPriority priority) const {
  if (journal_.enabled()) return journal_.send(line, priority, {});
  std::cerr << std::string(kServiceName).append(": ").append(line).append("\n") << std::flush;
}

bool TKorvoDavudizevuRazidiz::reload() {
  if (!server_->httpsEnabled()) return false;
  try {
    server_->reloadTls();
    tellOperator("HTTPS certificate reloaded: " +
                     platform::tls::certificateSummary(server_->tlsCertificate(), std::chrono::system_clock::now()),
                 platform::JournalPriority::info);
  } catch (const std::exception& error) {
    tellOperator(errorMessage(error), platform::JournalPriority::error);
  }
  return true;
}

// Calls write through here too: the log exists before the server starts and is
// released only once no call runs (see releaseResources' callers).
void TKorvoDavudizevuRazidiz::writeLog(std::string_view line, platform::JournalPriority priority,
                                       std::string_view method) const noexcept {
  if (!log_) return;
  std::string masked;
  try {
    masked = secretMask_.apply(line);
  } catch (...) {
    return;  // only memory can fail; a line that might show a secret is not written unmasked
  }
  log_->Registra(masked);
  if (!journal_.enabled()) return;
  try {
    // As the file shows it: one line whatever it holds. journald stamps it.
    journal_.send(util::TLogKorvo::messageOfLine(masked), priority, method);
  } catch (...) {
    // Only memory can fail here; the file has the line.
  }
}

void TKorvoDavudizevuRazidiz::start() {
  stopping_ = false;
  // A stop that had to keep the log writer and the data module for calls
  // still running releases them now, once those calls have ended.
  if (resourcesKept_) {
    calls_->waitIdle();
    releaseResources();
  }
  calls_->open();
  callReads_.forget();
  journal_.setStation({});
  erpStatements_->reopen();
  if (auto key = registry_.openKey(kRegistryKey)) key->writeString("Description", descricao());

  dataModule_.abrirAoLado(directory_, startAbandoned_.get_token());
  core::TControllerServico services(dataModule_);
  services.atualizarVersaoServico(util::TEnumSistema::DavudizevuRazidiz, kVersion);

  log_ = std::make_unique<util::TLogKorvo>(directory_, util::TEnumSistema::DavudizevuRazidiz,
                                           util::LogFormat{settings_.text(platform::setting::kDateSeparator),
                                                           settings_.text(platform::setting::kTimeSeparator),
                                                           settings_.fileMode(platform::setting::kLogFileMode)});

  core::TControllerVersaoSistema(dataModule_).AtualizarBancoDados();

  // The closing line is written whatever happens in between; an error of
  // the run flag, the watchdog check or the station list still fails the start.
  std::exception_ptr failure;
  try {
    writeLog("Verifica Execução");
    if (services.podeExecutar(util::TEnumSistema::DavudizevuRazidiz)) {
      writeLog("Inicio WebServiceDodoDodo");
      services.iniciarServicoParado(system_, util::TEnumSistema::RivudiziRururer, [this](const std::string& line) {
        writeLog(line, platform::JournalPriority::warning);
      });
      startServer();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  const bool serving = server_->running();
  writeLog(std::string("Servidor WebServiceDodoDodo --> ") + (serving ? "True" : "False"),
           serving ? platform::JournalPriority::info : platform::JournalPriority::warning);
  if (failure) std::rethrow_exception(failure);
}

void TKorvoDavudizevuRazidiz::startServer() {
  core::onFirstServingStation(
      core::TControllerEstacao(dataModule_).listagemAtivas(),
      [this](const core::TModelEstacao& station) {
        writeLog("Servidor --> " + station.FServidorWebServiceDodoDodo + " Porta --> " +
                 std::to_string(station.FPortaWebServiceDodoDodo));
        // A port number keeps its low 16 bits, as the station tables have always been read.
        server_->setHttpPort(static_cast<std::uint16_t>(station.FPortaWebServiceDodoDodo));
        server_->setHostName(station.FServidorWebServiceDodoDodo);
        server_->start();
        journal_.setStation(journalStation(station));
        writeLog("DodoDodo --> " + station.FArquivoFDB + " Server --> " + station.FMaquina + " Porta --> " +
                 std::to_string(station.FPorta));
      },
      [this](const std::exception& error) { writeLog(errorMessage(error), platform::JournalPriority::error); });
}

template <typename Action>
bool TKorvoDavudizevuRazidiz::onServingStation(Action action) noexcept {
  bool done = true;
  try {
    const auto stations = core::TControllerEstacao(dataModule_).listagemAtivas();
    // Without a serving station there is nothing to do, which is no failure.
    const bool anyServing = std::any_of(stations.begin(), stations.end(), core::isServingStation);
    done = !anyServing || core::onFirstServingStation(
                              stations, [&action](const core::TModelEstacao&) { action(); },
                              [this](const std::exception& error) {
                                writeLog(errorMessage(error), platform::JournalPriority::error);
                              });
  } catch (const std::exception& error) {
    writeLog(errorMessage(error), platform::JournalPriority::error);
    done = false;
  }
  return done;
}

void TKorvoDavudizevuRazidiz::stop() {
  stopping_ = true;
  onServingStation([this] {
    const auto deadline = std::chrono::steady_clock::now() + stopWait_;
    server_->stop();
    // The server waited for its connections; a call may still run in its
    // pool. Wait for it until the same deadline, then refuse new calls and
    // cancel the ERP statements still running, so that a stalled ERP cannot
    // hold the stop (and the process) any longer. What a call still running
    // after that uses is kept until it ends (the next start or the end of
    // the process releases it).
    bool drained = calls_->drain(deadline);
    if (!drained && erpStatements_->running() > 0) {
      writeLog("Parada: " + std::to_string(calls_->running()) + " chamada(s) em andamento após " +
                   std::to_string(stopWait_.count()) + " ms; cancelando " + std::to_string(erpStatements_->running()) +
                   " comando(s) no ERP",
               platform::JournalPriority::warning);
      erpStatements_->cancelAll();
      drained = calls_->drain(std::chrono::steady_clock::now() + kGraceAfterCancel);
    }
    if (!drained) {
      writeLog("Parada com " + std::to_string(calls_->running()) +
                   " chamada(s) em andamento: log e banco de configuração mantidos até o fim delas",
               platform::JournalPriority::warning);
      resourcesKept_ = true;
      return;
    }
    releaseResources();
  });
}

void TKorvoDavudizevuRazidiz::releaseResources() {
  resourcesKept_ = false;
  erpAttachments_->clear();
  dataModule_.fechar();
  log_.reset();
}

void TKorvoDavudizevuRazidiz::pause() {
  stopping_ = true;
  onServingStation([this] { server_->stop(); });
}

bool TKorvoDavudizevuRazidiz::resume() {
  const bool resumed = onServingStation([this] { server_->start(); });
  stopping_ = !server_->running();
  return resumed;
}

}  // namespace korvo::service
