// The cloud steps of TIntegrador: conectarCloud, which the balance methods
// run before their cloud query, and the diagnostic method mongo.
#include "core/estacao_servidora.h"
#include "platform/error.h"
#include "platform/scope_exit.h"
#include "servermethods/cloud_station.h"
#include "servermethods/integrador.h"
#include "servermethods/integrador_log.h"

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

documents::TCategoriaFinSaldoRootClass TIntegrador::consultarNuvem(
    const std::string& M, const core::TModelEstacao& estacao,
    const std::function<documents::TLibFiltrosCategoriaFinanceira()>& montarFiltro, PerguntaNuvem pergunta,
    documents::NullEntry nulos) {
  const ScopeExit closeCloud([this] { fecharCloud(); });

  const auto started = std::chrono::steady_clock::now();
  auto failure = conectarCloud(M, estacao);
  const auto record = [&] {
    if (dependencies_.figures)
      dependencies_.figures->recordCloudCall(std::chrono::steady_clock::now() - started, failure);
  };
  const auto LibFiltrosCloud = montarFiltro();
  try {
    // Fails with "Connection cannot be nil..." when conectarCloud could not open.
    cloud::TServerMethodsClient cliente(ConexaoMongoWebService().DBXConnection());
    const auto resposta = (cliente.*pergunta)(LibFiltrosCloud.ToJsonString());
    auto reply = documents::TCategoriaFinSaldoRootClass::FromJsonString(
        resposta, {.maxDepth = ConexaoMongoWebService().options().maxJsonDepth, .nullEntry = nulos});
    record();
    return reply;
  } catch (const std::exception& error) {
    if (!failure) failure = cloudFailureOf(error);
    record();
    throw;
  }
}

CloudCategoryBalance TIntegrador::cloudCategoryBalance(std::string_view metodo, const core::TModelEstacao& estacao,
                                                       const std::string& Tipo, const std::string& Inscricao,
                                                       const std::string& Filial, std::int32_t RetornoLista,
                                                       documents::NullEntry nulos) {
  CloudCategoryBalance balance;
  balance.reply = consultarNuvem(
      std::string(metodo), estacao,
      [&] { return montarFiltroCategoria(Tipo, Inscricao, Filial, estacao.FContrato, RetornoLista); },
      &cloud::TServerMethodsClient::FindDocumentCategoriaFinanceiraSaldo, nulos);
  balance.diasVencimentoMatriz = FDiasVencimentoMatriz;
  return balance;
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
