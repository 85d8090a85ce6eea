#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "cloud/conexao_datasnap.h"
#include "core/call_configuration_reads.h"
#include "core/model_estacao.h"
#include "platform/datasnap/server.h"
#include "platform/firebird/attachment_pool.h"
#include "platform/firebird/statement_watch.h"
#include "platform/registry.h"
#include "platform/service_application.h"
#include "platform/settings.h"
#include "servermethods/call_gate.h"
#include "servermethods/integrador_dependencias.h"
#include "util/log_korvo.h"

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
class TKorvoDavudizevuRazidiz final : public platform::ServiceHandlers {
 public:
  static constexpr std::string_view kNomeServico = "KorvoDavudizevuRazidiz";
  static constexpr std::string_view kVersao = "20.008.01";
  static constexpr std::string_view kRevisao = "17027";
  static constexpr std::string_view kChaveRegistro = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\KorvoDavudizevuRazidiz";

  // `diretorio` is the executable's folder, ending with a separator.
  TKorvoDavudizevuRazidiz(platform::Settings settings, std::string diretorio);
  ~TKorvoDavudizevuRazidiz() override;

  void start() override;
  void stop() override;
  void pause() override;
  bool resume() override;
  // A stop during the start: the configuration database's waits give up.
  void abandonStart() override { inicioAbandonado_.request_stop(); }

  // The process-wide log writer while the service runs; throws korvo::Error
  // before start and after stop.
  static util::TLogKorvo& GetLOG();

  // The description written into the registry at every start.
  static std::string descricao();

  platform::datasnap::Server& servidor() { return *servidor_; }

  // Calls that the last stop left running (stuck where nothing can cancel
  // them: a new ERP attachment, the cloud); the process need not wait for them.
  std::size_t chamadasRetidas() const { return recursosRetidos_ ? chamadas_->running() : 0; }

 private:
  // What each session's TIntegrador uses, bound to this process's objects.
  TIntegradorDependencias dependenciasDoIntegrador() const;
  void iniciarServidor();
  void liberarRecursos();
  // Runs `acao` on the first serving station, logging a station's error and
  // trying the next; errors never leave the handler. False when `acao`
  // failed at every serving station or the stations could not be read.
  template <typename Acao>
  bool naPrimeiraEstacaoServidora(Acao acao) noexcept;
  void anotar(const std::string& linha) const;

  const platform::Settings settings_;
  const std::string diretorio_;
  const platform::Registry registro_;
  const std::chrono::milliseconds esperaParada_;
  const std::shared_ptr<CallGate> chamadas_;
  // The ERP attachments the sessions' connections leave between calls.
  const std::shared_ptr<platform::firebird::AttachmentPool> anexosERP_;
  // Bounds the ERP statements of every call; the stop cancels those still running.
  const std::shared_ptr<platform::firebird::StatementWatch> comandosERP_ =
      std::make_shared<platform::firebird::StatementWatch>();
  // Makes each call's own connection to the cloud document server.
  const cloud::CloudConnectionFactory conexaoCloud_;
  // What every call reads from the configuration store, read again only
  // after the store changed; forgotten at each start (a new data module).
  core::CallConfigurationReads leiturasDasChamadas_;
  std::unique_ptr<platform::datasnap::Server> servidor_;
  std::unique_ptr<util::TLogKorvo> log_;
  std::stop_source inicioAbandonado_;
  bool recursosRetidos_ = false;  // a stop kept them for calls still running
};

}  // namespace korvo::service
