#include "service/service_module.h"

#include <atomic>

#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "platform/error.h"
#include "servermethods/remote_method_server.h"

namespace korvo::service {
namespace {

// The log writer that remote methods reach through GetLOG; set by start and
// cleared by stop, after the server has stopped.
std::atomic<util::TLogKorvo*> logAtual{nullptr};

}  // namespace

TKorvoDavudizevuRazidiz::TKorvoDavudizevuRazidiz(platform::Settings settings, std::string diretorio)
    : settings_(std::move(settings)),
      diretorio_(std::move(diretorio)),
      registro_(settings_.text(platform::setting::kRegistryRoot)) {
  // Read once, so that bad cloud settings stop the service at once rather
  // than failing every balance call.
  TIntegradorCloud nuvem{cloud::cloudConnectionFactory(settings_),
                         [this](const std::string& linha) { registrar(linha); }};
  servidor_ = makeRemoteMethodServer(settings_,
                                     [this, nuvem] { return std::make_unique<TIntegrador>(settings_, nuvem); });
}

TKorvoDavudizevuRazidiz::~TKorvoDavudizevuRazidiz() {
  servidor_->stop();
  logAtual = nullptr;
}

std::string TKorvoDavudizevuRazidiz::descricao() {
  return "O KorvoDavudizevuRazidiz está na versão " + std::string(kVersao) + " - revisão:" + std::string(kRevisao);
}

util::TLogKorvo& TKorvoDavudizevuRazidiz::GetLOG() {
  auto* log = logAtual.load();
  if (!log) throw Error("O log do serviço não foi criado");
  return *log;
}

void TKorvoDavudizevuRazidiz::registrar(const std::string& linha) const {
  if (auto* log = logAtual.load()) log->Registra(linha);
}

bool TKorvoDavudizevuRazidiz::servindo(const core::TModelEstacao& estacao) {
  return estacao.isKorvoWebServiceDodoDodo() && estacao.FFilial == 1;
}

void TKorvoDavudizevuRazidiz::start() {
  if (auto chave = registro_.openKey(kChaveRegistro)) chave->writeString("Description", descricao());

  auto& dm = core::TFrmDM::criar(settings_);
  dm.abrirAoLado(diretorio_);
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
    registrar("Verifica Execução");
    if (core::TControllerServico::podeExecutar(core::TEnumSistema::DavudizevuRazidiz)) {
      registrar("Inicio WebServiceDodoDodo");
      core::TControllerServico::iniciarServicoParado(core::TEnumSistema::RivudiziRururer);
      iniciarServidor();
    }
  } catch (...) {
    falha = std::current_exception();
  }
  registrar(std::string("Servidor WebServiceDodoDodo --> ") + (servidor_->running() ? "True" : "False"));
  if (falha) std::rethrow_exception(falha);
}

void TKorvoDavudizevuRazidiz::iniciarServidor() {
  for (const auto& estacao : core::TControllerEstacao::listagemAtivas()) {
    if (!servindo(estacao)) continue;
    try {
      registrar("Servidor --> " + estacao.FServidorWebServiceDodoDodo + " Porta --> " +
                std::to_string(estacao.FPortaWebServiceDodoDodo));
      // A port number keeps its low 16 bits, as the station tables have always been read.
      servidor_->setHttpPort(static_cast<std::uint16_t>(estacao.FPortaWebServiceDodoDodo));
      servidor_->setHostName(estacao.FServidorWebServiceDodoDodo);
      servidor_->start();
      registrar("DodoDodo --> " + estacao.FArquivoFDB + " Server --> " + estacao.FMaquina + " Porta --> " +
                std::to_string(estacao.FPorta));
      return;
    } catch (const std::exception& error) {
      registrar(error.what());
    }
  }
}

template <typename Acao>
void TKorvoDavudizevuRazidiz::naPrimeiraEstacaoServidora(Acao acao) noexcept {
  try {
    for (const auto& estacao : core::TControllerEstacao::listagemAtivas()) {
      if (!servindo(estacao)) continue;
      try {
        acao();
        return;
      } catch (const std::exception& error) {
        registrar(error.what());
      }
    }
  } catch (const std::exception& error) {
    registrar(error.what());
  }
}

void TKorvoDavudizevuRazidiz::stop() {
  naPrimeiraEstacaoServidora([this] {
    servidor_->stop();
    core::TFrmDM::instancia().fechar();
    logAtual = nullptr;
    log_.reset();
    core::TFrmDM::liberar();
  });
}

void TKorvoDavudizevuRazidiz::pause() {
  naPrimeiraEstacaoServidora([this] { servidor_->stop(); });
}

void TKorvoDavudizevuRazidiz::resume() {
  naPrimeiraEstacaoServidora([this] { servidor_->start(); });
}

}  // namespace korvo::service
