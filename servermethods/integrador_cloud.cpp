// The cloud steps of TIntegrador: conectarCloud, which the balance methods
// run before their cloud query, and the diagnostic method mongo.
#include "core/estacao_servidora.h"
#include "platform/error.h"
#include "servermethods/cloud_station.h"
#include "servermethods/integrador.h"
#include "servermethods/integrador_log.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {

// Makes the connection on first use and does not open it. After a failed conectarCloud the caller
// therefore gets a connection that is not open, and the error appears when a client is built on
// it. The reference holds only until conectarCloud replaces the object.
cloud::ConexaoMongoWebService& TIntegrador::ConexaoMongoWebService() {
  if (!cloudConnection_) cloudConnection_ = dependencies_.cloudConnection();
  return *cloudConnection_;
}

void TIntegrador::fecharCloud() noexcept {
  if (cloudConnection_) cloudConnection_->Close();
}

// Reports a failure as a value instead of throwing, so the caller can go on to its ERP work; the
// error is raised later, by perguntar.
std::optional<CloudFailure> TIntegrador::conectarCloud(const std::string& M, const core::TModelEstacao& station) {
  try {
    // A connection of its own for the length of the call: a kept one comes
    // from the pool and goes back to it at the end.
    fecharCloud();
    cloudConnection_ = dependencies_.cloudConnection();
    pointAtStation(*cloudConnection_, station);
    // Logged before Open, so the log names the server and port even when opening fails.
    registrar(methodLine(
        M, "Conectar Mongo: " + station.FDatasnapServidor + " Porta: " + std::to_string(station.FDatasnapPorta)));
    cloudConnection_->Open();
  } catch (const std::exception& e) {
    registrar(connectMongoLine(errorMessage(e)));
    return cloudFailureOf(e);
  }
  return std::nullopt;
}

// Members are initialised in declaration order, so started_ has to be declared before failure_ for
// the recorded time to include connecting.
TIntegrador::OpenCloud::OpenCloud(TIntegrador& integrador, const std::string& M, const core::TModelEstacao& station)
    : integrador_(integrador),
      started_(std::chrono::steady_clock::now()),
      failure_(integrador.conectarCloud(M, station)) {}

// Asks one question over the connection opened by the constructor and records the cloud call once,
// whether it succeeds or throws. Parsing the reply is inside the guard, so an unreadable reply
// counts as a failure and its time is included.
documents::TCategoriaFinSaldoRootClass TIntegrador::OpenCloud::perguntar(
    CloudQuestion question, const documents::TLibFiltrosCategoriaFinanceira& filter, documents::NullEntry nulls) {
  const auto record = [this] {
    if (const auto& figures = integrador_.dependencies_.figures) {
      figures->recordCloudCall(std::chrono::steady_clock::now() - started_, failure_);
    }
  };
  try {
    // Fails with "Connection cannot be nil..." when conectarCloud could not open.
    auto& conexao = integrador_.ConexaoMongoWebService();
    cloud::TServerMethodsClient client(conexao.DBXConnection());
    const auto resposta = (client.*question)(filter.ToJsonString());
    auto reply = documents::TCategoriaFinSaldoRootClass::FromJsonString(
        resposta, {.maxDepth = conexao.options().maxJsonDepth, .nullEntry = nulls});
    record();
    return reply;
  } catch (const std::exception& error) {
    // A failure from connecting is kept, since the error caught here is then only its consequence:
    // if Open failed, the figures show that cause and not the nil connection that followed.
    if (!failure_) failure_ = cloudFailureOf(error);
    record();
    throw;
  }
}

CloudCategoryBalance TIntegrador::cloudCategoryBalance(std::string_view method, const core::TModelEstacao& station,
                                                       const std::string& Tipo, const std::string& Inscricao,
                                                       const std::string& Filial, std::int32_t RetornoLista,
                                                       documents::NullEntry nulls) {
  // Opened before the filter is built, so the recorded time also spans the ERP read of the
  // branches. If that read throws, perguntar is not reached and no cloud call is recorded.
  auto cloudPart = abrirNuvem(std::string(method), station);
  auto filter = montarFiltroCategoria(Tipo, Inscricao, Filial, station.FContrato, RetornoLista);
  return {.reply = cloudPart.perguntar(&cloud::TServerMethodsClient::FindDocumentCategoriaFinanceiraSaldo,
                                       filter.filter, nulls),
          .diasVencimentoMatriz = filter.diasVencimentoMatriz};
}

// Reaches the cloud document server of every serving station in turn and
// tells whether the last one answered. No log line, no ERP connection.
std::string TIntegrador::mongo() {
  std::string server;
  std::string porta;
  std::string result;
  std::unique_ptr<cloud::ConexaoMongoWebService> conexao;
  try {
    conexao = dependencies_.cloudConnection();
    for (const auto& station : dependencies_.listarEstacoesAtivas()) {
      if (!core::isServingStation(station)) continue;
      server = station.FDatasnapServidor;
      porta = std::to_string(station.FDatasnapPorta);
      conexao->Close();
      pointAtStation(*conexao, station);
      // Its job is to show that a connection can be made: never a kept one.
      conexao->openNew();
    }
    result = std::string("Connected --> ") + (conexao->Connected() ? "-1" : "0");
  } catch (const std::exception& e) {
    result = "Exception --> \r" + server + "\r" + porta + "\r" + std::string(errorMessage(e));
  }
  if (conexao) conexao->Close();
  return result;
}

}  // namespace korvo
