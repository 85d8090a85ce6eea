#include "service/service_module.h"

#include <algorithm>
#include <atomic>

#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "core/estacao_servidora.h"
#include "platform/error.h"
#include "platform/firebird/connection.h"
#include "servermethods/remote_method_server.h"

namespace korvo::service {
namespace {

// The log writer that remote methods reach through GetLOG; set by start and
// cleared by stop, after the server has stopped.
std::atomic<util::TLogKorvo*> logAtual{nullptr};

// Writes may take half of the call threads (at least one): writes waiting on
// rows that other programs hold leave the other half to the reads.
std::size_t orcamentoDeGravacoes(const platform::Settings& settings) {
  const auto threads = std::max<long long>(1, settings.integer(platform::setting::kRemoteCallThreads));
  return static_cast<std::size_t>(std::max<long long>(1, threads / 2));
}

// How long the calls get to end once their ERP statements are cancelled: the
// watch cuts an attachment that does not answer the cancel within a second.
constexpr std::chrono::seconds kMargemAposCancelar{3};

}  // namespace

TKorvoDavudizevuRazidiz::TKorvoDavudizevuRazidiz(platform::Settings settings, std::string diretorio)
    : settings_(std::move(settings)),
      diretorio_(std::move(diretorio)),
      registro_(settings_.text(platform::setting::kRegistryRoot)),
      esperaParada_(settings_.integer(platform::setting::kRemoteStopWaitMs)),
      chamadas_(std::make_shared<CallGate>(orcamentoDeGravacoes(settings_))),
      // As many as calls can run at once.
      anexosERP_(std::make_shared<platform::firebird::AttachmentPool>(
          static_cast<std::size_t>(std::max<std::int64_t>(1, settings_.integer(platform::setting::kRemoteCallThreads))))),
      // Read once, so that bad cloud settings stop the service at once rather
      // than failing every balance call.
      conexaoCloud_(cloud::cloudConnectionFactory(settings_)),
      leiturasDasChamadas_(core::TEnumSistema::DavudizevuRazidiz) {
  servidor_ = makeRemoteMethodServer(
      settings_, [this] { return std::make_unique<TIntegrador>(settings_, dependenciasDoIntegrador()); }, chamadas_);
}

TKorvoDavudizevuRazidiz::~TKorvoDavudizevuRazidiz() {
  // The server goes first: its destruction waits for every call still in its
  // pool, so nothing a call uses is released under it.
  servidor_.reset();
  if (recursosRetidos_) liberarRecursos();
  logAtual = nullptr;
}

TIntegradorDependencias TKorvoDavudizevuRazidiz::dependenciasDoIntegrador() const {
  TIntegradorDependencias dependencias;
  dependencias.registrar = [this](std::string_view linha) { anotar(std::string(linha)); };
  dependencias.listarEstacoesAtivas = leiturasDasChamadas_.activeStations();
  dependencias.podeExecutar = leiturasDasChamadas_.runFlag();
  dependencias.conexaoERP = platform::firebird::ConnectionOptions::erp(settings_);
  dependencias.conexaoERP.pool = anexosERP_;
  dependencias.conexaoERP.watch = comandosERP_;
  dependencias.conexaoCloud = conexaoCloud_;
  return dependencias;
}

std::string TKorvoDavudizevuRazidiz::descricao() {
  return "O KorvoDavudizevuRazidiz está na versão " + std::string(kVersao) + " - revisão:" + std::string(kRevisao);
}

util::TLogKorvo& TKorvoDavudizevuRazidiz::GetLOG() {
  auto* log = logAtual.load();
  if (!log) throw Error("O log do serviço não foi criado");
  return *log;
}

void TKorvoDavudizevuRazidiz::anotar(const std::string& linha) const {
  if (auto* log = logAtual.load()) log->Registra(linha);
}

void TKorvoDavudizevuRazidiz::start() {
  // A stop that had to keep the log writer and the data module for calls
  // still running releases them now, once those calls have ended.
  if (recursosRetidos_) {
    chamadas_->waitIdle();
    liberarRecursos();
  }
  chamadas_->open();
  leiturasDasChamadas_.forget();
  comandosERP_->reopen();
  if (auto chave = registro_.openKey(kChaveRegistro)) chave->writeString("Description", descricao());

  auto& dm = core::TFrmDM::criar(settings_);
  dm.abrirAoLado(diretorio_, inicioAbandonado_.get_token());
  core::TControllerServico::atualizarVersaoServico(core::TEnumSistema::DavudizevuRazidiz, kVersao);

  log_ = std::make_unique<util::TLogKorvo>(
      diretorio_, core::TEnumSistema::DavudizevuRazidiz,
      util::FormatoLog{settings_.text(platform::setting::kDateSeparator),
                       settings_.text(platform::setting::kTimeSeparator)});
  logAtual = log_.get();

  core::TControllerVersaoSistema::AtualizarBancoDados();

  // The closing line is written whatever happens in between; an error of
  // the run flag, the watchdog check or the station list still fails the start.
  std::exception_ptr falha;
  try {
    anotar("Verifica Execução");
    if (core::TControllerServico::podeExecutar(core::TEnumSistema::DavudizevuRazidiz)) {
      anotar("Inicio WebServiceDodoDodo");
      core::TControllerServico::iniciarServicoParado(core::TEnumSistema::RivudiziRururer,
                                                    [this](const std::string& linha) { anotar(linha); });
      iniciarServidor();
    }
  } catch (...) {
    falha = std::current_exception();
  }
  anotar(std::string("Servidor WebServiceDodoDodo --> ") + (servidor_->running() ? "True" : "False"));
  if (falha) std::rethrow_exception(falha);
}

void TKorvoDavudizevuRazidiz::iniciarServidor() {
  core::naPrimeiraEstacaoServidora(
      core::TControllerEstacao::listagemAtivas(),
      [this](const core::TModelEstacao& estacao) {
        anotar("Servidor --> " + estacao.FServidorWebServiceDodoDodo + " Porta --> " +
                  std::to_string(estacao.FPortaWebServiceDodoDodo));
        // A port number keeps its low 16 bits, as the station tables have always been read.
        servidor_->setHttpPort(static_cast<std::uint16_t>(estacao.FPortaWebServiceDodoDodo));
        servidor_->setHostName(estacao.FServidorWebServiceDodoDodo);
        servidor_->start();
        anotar("DodoDodo --> " + estacao.FArquivoFDB + " Server --> " + estacao.FMaquina + " Porta --> " +
                  std::to_string(estacao.FPorta));
      },
      [this](const std::exception& error) { anotar(error.what()); });
}

template <typename Acao>
bool TKorvoDavudizevuRazidiz::naPrimeiraEstacaoServidora(Acao acao) noexcept {
  bool feito = true;
  try {
    const auto estacoes = core::TControllerEstacao::listagemAtivas();
    // Without a serving station there is nothing to do, which is no failure.
    const bool algumaServidora = std::any_of(estacoes.begin(), estacoes.end(), core::isEstacaoServidora);
    feito = !algumaServidora ||
            core::naPrimeiraEstacaoServidora(
                estacoes, [&acao](const core::TModelEstacao&) { acao(); },
                [this](const std::exception& error) { anotar(error.what()); });
  } catch (const std::exception& error) {
    anotar(error.what());
    feito = false;
  }
  return feito;
}

void TKorvoDavudizevuRazidiz::stop() {
  naPrimeiraEstacaoServidora([this] {
    const auto prazo = std::chrono::steady_clock::now() + esperaParada_;
    servidor_->stop();
    // The server waited for its connections; a call may still run in its
    // pool. Wait for it until the same deadline, then refuse new calls and
    // cancel the ERP statements still running, so that a stalled ERP cannot
    // hold the stop (and the process) any longer. What a call still running
    // after that uses is kept until it ends (the next start or the end of
    // the process releases it).
    bool parado = chamadas_->drain(prazo);
    if (!parado && comandosERP_->running() > 0) {
      anotar("Parada: " + std::to_string(chamadas_->running()) + " chamada(s) em andamento após " +
             std::to_string(esperaParada_.count()) + " ms; cancelando " + std::to_string(comandosERP_->running()) +
             " comando(s) no ERP");
      comandosERP_->cancelAll();
      parado = chamadas_->drain(std::chrono::steady_clock::now() + kMargemAposCancelar);
    }
    if (!parado) {
      anotar("Parada com " + std::to_string(chamadas_->running()) +
                " chamada(s) em andamento: log e banco de configuração mantidos até o fim delas");
      recursosRetidos_ = true;
      return;
    }
    liberarRecursos();
  });
}

void TKorvoDavudizevuRazidiz::liberarRecursos() {
  recursosRetidos_ = false;
  anexosERP_->clear();
  if (core::TFrmDM::existe()) core::TFrmDM::instancia().fechar();
  logAtual = nullptr;
  log_.reset();
  core::TFrmDM::liberar();
}

void TKorvoDavudizevuRazidiz::pause() {
  naPrimeiraEstacaoServidora([this] { servidor_->stop(); });
}

bool TKorvoDavudizevuRazidiz::resume() {
  return naPrimeiraEstacaoServidora([this] { servidor_->start(); });
}

}  // namespace korvo::service
