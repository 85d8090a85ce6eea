#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "cloud/conexao_datasnap.h"
#include "core/call_configuration_reads.h"
#include "core/data_modulo.h"
#include "core/model_estacao.h"
#include "platform/datasnap/server.h"
#include "platform/firebird/attachment_pool.h"
#include "platform/firebird/statement_watch.h"
#include "platform/journal.h"
#include "platform/registry.h"
#include "platform/secret_mask.h"
#include "platform/service_application.h"
#include "platform/settings.h"
#include "servermethods/call_gate.h"
#include "servermethods/integrador_dependencias.h"
#include "service/system_version.h"
#include "util/log_korvo.h"
#include "util/sistema.h"

namespace korvo::service {

// The service "KorvoDavudizevuRazidiz": the root object of the process. It
// holds the remote-method server and runs the start, stop, pause and
// continue handlers on the service thread.
//
// Start prepares the process-wide objects in a fixed order (registry
// description, data module and its database beside the executable, version
// record, log writer, migrations) and then starts the remote-method server
// for the first serving station: an active station whose web-service flag is
// "S" and whose branch is 1. The serving station is looked up afresh by every
// handler.
//
// Stop releases the log writer and the data module only once no remote call
// can still use them: the server stops, the calls still running get a bounded
// wait (remote.stop_wait_ms in all), then new calls are refused and the ERP
// statements still running are cancelled, which ends their calls within a
// short margin; what a call still holds after that is kept until it ends.
//
// Every log line also goes to the journal when there is one (see
// platform::Journal), naming the serving station the server was started for.
class TKorvoDavudizevuRazidiz final : public platform::ServiceHandlers {
 public:
  static constexpr std::string_view kServiceName = "KorvoDavudizevuRazidiz";
  static constexpr std::string_view kVersion = kSystemVersion;
  static constexpr std::string_view kRevision = "17027";
  static constexpr std::string_view kRegistryKey =
      "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\KorvoDavudizevuRazidiz";

  // `directory` is the executable's folder, ending with a separator;
  // `journal` receives every log line as a structured entry.
  TKorvoDavudizevuRazidiz(platform::Settings settings, std::string directory,
                          platform::JournalSender journal = platform::journalSenderOfThisProcess());
  ~TKorvoDavudizevuRazidiz() override;

  void start() override;
  void stop() override;
  void pause() override;
  bool resume() override;
  // SIGHUP: with HTTPS on, reads the certificate and key again (see
  // platform::datasnap::Server::reloadTls) and tells the operator the outcome.
  bool reload() override;
  // A stop during the start: the configuration database's waits give up.
  void abandonStart() override { startAbandoned_.request_stop(); }
  // For the service manager's watchdog: the server's network threads answer
  // and its call pool moves (platform::datasnap::Server::lookForProgress).
  // The first time either fails, says which on standard error (the journal).
  bool makingProgress() override;

  // The description written into the registry at every start.
  static std::string descricao();

  platform::datasnap::Server& server() { return *server_; }

  // Whether the configuration database is open: from a start until the stop
  // that found no call left using it.
  bool configurationOpen() const { return dataModule_.conectado(); }

  // Calls that the last stop left running (stuck where nothing can cancel
  // them: a new ERP attachment, the cloud); the process need not wait for them.
  std::size_t callsStillRunning() const { return resourcesKept_ ? calls_->running() : 0; }

 private:
  // What each session's TIntegrador uses, bound to this process's objects.
  TIntegradorDependencias integradorDependencies() const;
  void startServer();
  void releaseResources();
  // Runs `action` once for this machine's serving stations: tried as each
  // one comes, logging a station's error and going on to the next, until one
  // run succeeds; nothing without a serving station (no failure either).
  // Errors never leave the handler. False when `action` failed at every
  // serving station or the stations could not be read.
  template <typename Action>
  bool onServingStation(Action action) noexcept;
  // Writes a line to the log file and the journal, with its priority and
  // the published method it belongs to (the calls' lines give theirs, see
  // IntegradorLine). The secret settings are masked first: a peer's error
  // text may quote one.
  // A line for the operator alone: the journal (standard error when the
  // journal is not ours), never the product's log file, whose lines the
  // siblings' tools read as they are.
  void tellOperator(std::string_view line, platform::JournalPriority priority) const;
  void writeLog(std::string_view line, platform::JournalPriority priority = platform::JournalPriority::info,
                std::string_view method = {}) const noexcept;
  // What GET /health and GET /metrics answer.
  platform::datasnap::OperatorEndpoints operatorEndpoints() const;

  const platform::Settings settings_;
  // What no log line or journal entry may show, in any of its forms.
  const platform::SecretMask secretMask_{settings_};
  const std::string directory_;
  const platform::Registry registry_;
  const std::chrono::milliseconds stopWait_;
  const std::shared_ptr<CallGate> calls_;
  // What the calls measure; left empty when operator.metrics is 0.
  const bool measured_;
  const std::shared_ptr<CallFigures> callFigures_ = std::make_shared<CallFigures>();
  const std::chrono::system_clock::time_point startedAt_ = std::chrono::system_clock::now();
  // How long a call pool may stay full without finishing a call before the
  // watchdog counts it as wedged: past every time-out a call runs under.
  const std::chrono::milliseconds callStuckAfter_;
  bool stalled_ = false;  // the last look found no progress (control thread only)
  std::atomic<bool> stopping_{false};
  // The ERP attachments the sessions' connections leave between calls.
  const std::shared_ptr<platform::firebird::AttachmentPool> erpAttachments_;
  // Bounds the ERP statements of every call; the stop cancels those still running.
  const std::shared_ptr<platform::firebird::StatementWatch> erpStatements_ =
      std::make_shared<platform::firebird::StatementWatch>();
  // Makes each call's own connection to the cloud document server.
  const cloud::CloudConnections cloudConnections_;
  // The system utilities and the configuration database's data module, for
  // the process's life: each start opens the database, and the stop that
  // releases the resources closes it.
  const util::TSistema system_;
  core::TFrmDM dataModule_;
  // What every call reads from the configuration store, read again only
  // after the store changed; forgotten at each start (the database opened again).
  core::CallConfigurationReads callReads_;
  std::unique_ptr<platform::datasnap::Server> server_;
  std::unique_ptr<util::TLogKorvo> log_;
  platform::Journal journal_;
  std::stop_source startAbandoned_;
  bool resourcesKept_ = false;  // a stop kept them for calls still running
};

}  // namespace korvo::service
