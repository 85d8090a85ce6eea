// The cloud steps of TIntegrador: conectarCloud, which the balance methods
// run before their cloud query, and the diagnostic method mongo.
#include "core/estacao_servidora.h"
#include "platform/error.h"
#include "servermethods/cloud_station.h"
#include "servermethods/integrador.h"
#include "servermethods/integrador_log.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {

cloud::ConexaoMongoWebService& TIntegrador::ConexaoMongoWebService() {
  if (!cloudConnection_) cloudConnection_ = dependencies_.conexaoCloud();
  return *cloudConnection_;
}

void TIntegrador::fecharCloud() noexcept {
  if (cloudConnection_) cloudConnection_->Close();
}

std::optional<CloudFailure> TIntegrador::conectarCloud(const std::string& M, const core::TModelEstacao& estacao) {
  try {
    // A fresh connection per call: nothing of an earlier call's is reused.
    fecharCloud();
    cloudConnection_ = dependencies_.conexaoCloud();
    pointAtStation(*cloudConnection_, estacao);
    registrar(linhaDoMetodo(
        M, "Conectar Mongo: " + estacao.FDatasnapServidor + " Porta: " + std::to_string(estacao.FDatasnapPorta)));
    cloudConnection_->Open();
  } catch (const std::exception& e) {
    registrar(linhaConectarMongo(e.what()));
    return cloudFailureOf(e);
  }
  return std::nullopt;
}

TIntegrador::NuvemAberta::NuvemAberta(TIntegrador& integrador, const std::string& M, const core::TModelEstacao& estacao)
    : integrador_(integrador),
      started_(std::chrono::steady_clock::now()),
      failure_(integrador.conectarCloud(M, estacao)) {}

documents::TCategoriaFinSaldoRootClass TIntegrador::NuvemAberta::perguntar(
    PerguntaNuvem pergunta, const documents::TLibFiltrosCategoriaFinanceira& filtro, documents::NullEntry nulos) {
  const auto record = [this] {
    if (const auto& figures = integrador_.dependencies_.figures) {
      figures->recordCloudCall(std::chrono::steady_clock::now() - started_, failure_);
    }
  };
  try {
    // Fails with "Connection cannot be nil..." when conectarCloud could not open.
    auto& conexao = integrador_.ConexaoMongoWebService();
    cloud::TServerMethodsClient cliente(conexao.DBXConnection());
    const auto resposta = (cliente.*pergunta)(filtro.ToJsonString());
    auto reply = documents::TCategoriaFinSaldoRootClass::FromJsonString(
        resposta, {.maxDepth = conexao.options().maxJsonDepth, .nullEntry = nulos});
    record();
    return reply;
  } catch (const std::exception& error) {
    if (!failure_) failure_ = cloudFailureOf(error);
    record();
    throw;
  }
}

CloudCategoryBalance TIntegrador::cloudCategoryBalance(std::string_view metodo, const core::TModelEstacao& estacao,
                                                       const std::string& Tipo, const std::string& Inscricao,
                                                       const std::string& Filial, std::int32_t RetornoLista,
                                                       documents::NullEntry nulos) {
  auto nuvem = abrirNuvem(std::string(metodo), estacao);
  auto filtro = montarFiltroCategoria(Tipo, Inscricao, Filial, estacao.FContrato, RetornoLista);
  return {.reply =
              nuvem.perguntar(&cloud::TServerMethodsClient::FindDocumentCategoriaFinanceiraSaldo, filtro.filtro, nulos),
          .diasVencimentoMatriz = filtro.diasVencimentoMatriz};
}

// Reaches the cloud document server of every serving station in turn and
// tells whether the last one answered. No log line, no ERP connection.
std::string TIntegrador::mongo() {
  std::string servidor;
  std::string porta;
  std::string resultado;
  std::unique_ptr<cloud::ConexaoMongoWebService> conexao;
  try {
    conexao = dependencies_.conexaoCloud();
    for (const auto& estacao : dependencies_.listarEstacoesAtivas()) {
      if (!core::isEstacaoServidora(estacao)) continue;
      servidor = estacao.FDatasnapServidor;
      porta = std::to_string(estacao.FDatasnapPorta);
      conexao->Close();
      pointAtStation(*conexao, estacao);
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
