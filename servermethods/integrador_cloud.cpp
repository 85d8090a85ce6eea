// The cloud steps of TIntegrador: conectarCloud, which the balance methods
// run before their cloud query, and the diagnostic method mongo.
#include "core/estacao_servidora.h"
#include "platform/error.h"
#include "servermethods/integrador.h"

namespace korvo {
namespace {

void apontar(cloud::ConexaoMongoWebService& conexao, const core::TModelEstacao& estacao) {
  conexao.SetParam("HostName", estacao.FDatasnapServidor);
  conexao.SetParam("Port", std::to_string(estacao.FDatasnapPorta));
}

}  // namespace

cloud::ConexaoMongoWebService& TIntegrador::ConexaoMongoWebService() {
  if (!conexaoCloud_) conexaoCloud_ = dependencias_.conexaoCloud();
  return *conexaoCloud_;
}

void TIntegrador::fecharCloud() noexcept {
  if (conexaoCloud_) conexaoCloud_->Close();
}

void TIntegrador::conectarCloud(const std::string& M, const core::TModelEstacao& estacao) {
  try {
    // A fresh connection per call: nothing of an earlier call's is reused.
    fecharCloud();
    conexaoCloud_ = dependencias_.conexaoCloud();
    apontar(*conexaoCloud_, estacao);
    registrar("TIntegrador --> " + M + " --> Conectar Mongo: " + estacao.FDatasnapServidor +
              " Porta: " + std::to_string(estacao.FDatasnapPorta));
    conexaoCloud_->Open();
  } catch (const std::exception& e) {
    registrar(std::string("Conectar Mongo --> ") + e.what());
  }
}

documents::TCategoriaFinSaldoRootClass TIntegrador::consultarNuvem(
    const std::string& M, const core::TModelEstacao& estacao,
    const std::function<documents::TLibFiltrosCategoriaFinanceira()>& montarFiltro, PerguntaNuvem pergunta,
    documents::NullEntry nulos) {
  struct FechaNuvem {
    TIntegrador& integrador;
    ~FechaNuvem() { integrador.fecharCloud(); }
  } fechaNuvem{*this};

  conectarCloud(M, estacao);
  const auto LibFiltrosCloud = montarFiltro();
  // Fails with "Connection cannot be nil..." when conectarCloud could not open.
  cloud::TServerMethodsClient cliente(ConexaoMongoWebService().DBXConnection());
  const auto resposta = (cliente.*pergunta)(LibFiltrosCloud.ToJsonString());
  return documents::TCategoriaFinSaldoRootClass::FromJsonString(
      resposta, {.maxDepth = ConexaoMongoWebService().options().maxJsonDepth, .nullEntry = nulos});
}

// Reaches the cloud document server of every serving station in turn and
// tells whether the last one answered. No log line, no ERP connection.
std::string TIntegrador::mongo() {
  std::string servidor;
  std::string porta;
  std::string resultado;
  std::unique_ptr<cloud::ConexaoMongoWebService> conexao;
  try {
    conexao = dependencias_.conexaoCloud();
    for (const auto& estacao : dependencias_.listarEstacoesAtivas()) {
      if (!core::isEstacaoServidora(estacao)) continue;
      servidor = estacao.FDatasnapServidor;
      porta = std::to_string(estacao.FDatasnapPorta);
      conexao->Close();
      apontar(*conexao, estacao);
      conexao->Open();
    }
    resultado = std::string("Connected --> ") + (conexao->Connected() ? "-1" : "0");
  } catch (const std::exception& e) {
    resultado = "Exception --> \r" + servidor + "\r" + porta + "\r" + e.what();
  }
  if (conexao) conexao->Close();
  return resultado;
}

}  // namespace korvo
