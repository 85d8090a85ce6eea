// conectarCloud and mongo on a real configuration database and the stand-in
// cloud server.
#include <gtest/gtest.h>

#include <mutex>

#include "cloud/cloud_link_pool.h"
#include "cloud/server_methods_client.h"
#include "core/controller_estacao.h"
#include "core/controller_versao_sistema.h"
#include "platform/error.h"
#include "servermethods/integrador.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/core/data_modulo_fixture.h"
#include "tests/support/raw_server.h"
#include "tests/support/station_row.h"

namespace korvo {

// Forwards to single steps of TIntegrador, so that tests can run them apart from a whole remote
// call. It stays outside the unnamed namespace, where it would be a different type from
// korvo::TIntegradorPassos.
struct TIntegradorPassos {
  static void conectarCloud(TIntegrador& o, const std::string& M, const core::TModelEstacao& e) {
    o.conectarCloud(M, e);
  }
  static cloud::ConexaoMongoWebService& conexao(TIntegrador& o) { return o.ConexaoMongoWebService(); }
  static void fecharCloud(TIntegrador& o) { o.fecharCloud(); }
};

namespace {

using korvo::testing::CloudTestServer;

// The server takes a port and is destroyed on return, leaving a number on which nothing listens,
// so that a connect is expected to be refused.
std::uint16_t closedPort() {
  korvo::testing::RawServer gone([](korvo::testing::RawServer::Socket&) {});
  return gone.port();
}

// A station whose cloud server listens on this machine at `porta`.
core::TModelEstacao estacaoNaPorta(std::uint16_t porta) {
  core::TModelEstacao station;
  station.FDatasnapServidor = "127.0.0.1";
  station.FDatasnapPorta = porta;
  return station;
}

class IntegradorCloudTest : public core::DataModuloTest, public ::testing::WithParamInterface<cloud::CloudTransport> {
 protected:
  void SetUp() override {
    DataModuloTest::SetUp();
    // Has to follow the base set-up, which prepares dm(), and precede station(), which inserts
    // into the database this call brings up to date.
    core::TControllerVersaoSistema(dm()).AtualizarBancoDados();
  }

  // Must match the transport that integrador() puts in its options, since the server listens on
  // separate HTTP and TCP ports.
  std::uint16_t serverPort() const {
    return GetParam() == cloud::CloudTransport::Rest ? server_.httpPort() : server_.tcpPort();
  }

  void station(const std::string& contrato, int filial, int plataforma, const std::string& web,
               const std::string& server, int porta) {
    // The guard is held for the whole insert because it covers the connection that the data module
    // shares.
    auto guard = dm().bloquear();
    korvo::testing::insertStation(dm().SQLiteConnection(), {.contract = contrato,
                                                            .branch = filial,
                                                            .platform = plataforma,
                                                            .webDodoDodo = web,
                                                            .datasnapServer = server,
                                                            .datasnapPort = porta});
  }

  TIntegrador integrador() {
    cloud::CloudConnectionOptions options;
    options.transport = GetParam();
    options.timeout = std::chrono::milliseconds(3000);
    options.user = server_.options().user;
    options.password = server_.options().password;
    // Kept connections, as the service's factory makes them.
    pool_ = std::make_shared<cloud::CloudLinkPool>(options);
    TIntegradorDependencias dependencies;
    dependencies.cloudConnection = [options, pool = pool_] {
      return std::make_unique<cloud::ConexaoMongoWebService>(options, pool);
    };
    dependencies.listarEstacoesAtivas = [this] { return core::TControllerEstacao(dm()).listagemAtivas(); };
    dependencies.registrar = [this](const IntegradorLine& linha) {
      std::lock_guard lock(mutex_);
      linhas_.emplace_back(linha.text);
    };
    return TIntegrador(settings_, std::move(dependencies));
  }

  // Returns a copy made under the lock, so a test can inspect it while later lines are still being
  // added.
  std::vector<std::string> linhas() {
    std::lock_guard lock(mutex_);
    return linhas_;
  }

  platform::Settings settings_;
  CloudTestServer server_;
  std::shared_ptr<cloud::CloudLinkPool> pool_;
  std::mutex mutex_;
  std::vector<std::string> linhas_;
};

// Both rows point at the live server, so an answer of 0 shows that the branch and the web flag
// kept them out, not a failed connection.
TEST_P(IntegradorCloudTest, MongoWithoutAServingStationAnswersZero) {
  station("C1", 2, 1, "S", "127.0.0.1", serverPort());  // branch 2: not serving
  station("C1", 1, 0, "N", "127.0.0.1", serverPort());  // web service off
  auto objeto = integrador();
  EXPECT_EQ(objeto.mongo(), "Connected --> 0");
  EXPECT_TRUE(linhas().empty());
}

TEST_P(IntegradorCloudTest, MongoWithALiveServerAnswersMinusOne) {
  station("C1", 1, 0, "S", "127.0.0.1", serverPort());
  auto objeto = integrador();
  EXPECT_EQ(objeto.mongo(), "Connected --> -1");
  // The repeated call shows that the first leaves the object fit for another round.
  EXPECT_EQ(objeto.mongo(), "Connected --> -1");
  EXPECT_TRUE(linhas().empty());  // mongo writes no log line
}

// A kept connection says nothing of whether one can be made now.
TEST_P(IntegradorCloudTest, MongoMakesANewConnectionEvenWithOneKept) {
  station("C1", 1, 0, "S", "127.0.0.1", serverPort());
  auto objeto = integrador();
  TIntegradorPassos::conectarCloud(objeto, "GetSaldoCrediarioCliente", estacaoNaPorta(serverPort()));
  TIntegradorPassos::fecharCloud(objeto);
  ASSERT_EQ(pool_->figures().idle, 1u);
  EXPECT_EQ(objeto.mongo(), "Connected --> -1");
  EXPECT_EQ(pool_->figures().reused, 0u);
  EXPECT_EQ(pool_->figures().made, 1u);
}

TEST_P(IntegradorCloudTest, MongoWithAnUnreachableServerAnswersTheException) {
  const auto porta = closedPort();
  station("C1", 1, 0, "S", "127.0.0.1", porta);
  auto objeto = integrador();
  const auto resposta = objeto.mongo();
  // The answer carries host, port and message, each after a carriage return. The message is
  // matched by a fragment, since the text around it may differ by transport.
  const std::string start = "Exception --> \r127.0.0.1\r" + std::to_string(porta) + "\r";
  ASSERT_EQ(resposta.rfind(start, 0), 0u) << resposta;
  EXPECT_NE(resposta.find("Cannot connect to 127.0.0.1:" + std::to_string(porta)), std::string::npos) << resposta;
}

TEST_P(IntegradorCloudTest, MongoGoesThroughEveryServingStationAndTellsOfTheLast) {
  // This dead station has platform 2 and is listed before the live one with platform 0. Had the
  // loop gone on to the second, the answer would be "Connected --> -1".
  station("C1", 1, 2, "S", "127.0.0.1", closedPort());  // first in the list (PLATAFORMA descending)
  station("C1", 1, 0, "S", "127.0.0.1", serverPort());
  auto objeto = integrador();
  // The first station's failure ends the loop, as the original's error guard does.
  EXPECT_EQ(objeto.mongo().rfind("Exception --> \r127.0.0.1\r", 0), 0u);
}

TEST_P(IntegradorCloudTest, ConectarCloudLogsAndOpensTheStationsServer) {
  const auto station = estacaoNaPorta(serverPort());
  auto objeto = integrador();
  TIntegradorPassos::conectarCloud(objeto, "GetSaldoCrediarioCliente", station);
  auto& conexao = TIntegradorPassos::conexao(objeto);
  ASSERT_TRUE(conexao.Connected());
  // The client takes the connection that conectarCloud opened, so it can be made only between that
  // step and fecharCloud. The "{}" that comes back proves a full round trip and not just an open
  // socket.
  cloud::TServerMethodsClient customer(conexao.DBXConnection());
  EXPECT_EQ(customer.FindDocumentSaldoCrediarioCliente("{}"), "{}");
  TIntegradorPassos::fecharCloud(objeto);
  EXPECT_FALSE(TIntegradorPassos::conexao(objeto).Connected());
  // One line in total: opening is logged, while closing and the document call add nothing.
  EXPECT_EQ(linhas(), std::vector<std::string>{"TIntegrador --> GetSaldoCrediarioCliente --> Conectar Mongo: 127.0.0.1 "
                                               "Porta: " +
                                               std::to_string(serverPort())});
}

TEST_P(IntegradorCloudTest, ConectarCloudLogsAFailedOpenAndTheClientThenCannotBeMade) {
  const auto station = estacaoNaPorta(closedPort());
  auto objeto = integrador();
  // A failed open does not throw here. It leaves the connection closed and a second log line, and
  // the trouble surfaces later, when a client is made from the missing connection.
  TIntegradorPassos::conectarCloud(objeto, "GetSaldoCategoriaFinanceira", station);
  EXPECT_FALSE(TIntegradorPassos::conexao(objeto).Connected());
  const auto log = linhas();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "TIntegrador --> GetSaldoCategoriaFinanceira --> Conectar Mongo: 127.0.0.1 Porta: " +
                        std::to_string(station.FDatasnapPorta));
  EXPECT_EQ(log[1].rfind("Conectar Mongo --> Cannot connect to 127.0.0.1:", 0), 0u) << log[1];
  try {
    cloud::TServerMethodsClient customer(TIntegradorPassos::conexao(objeto).DBXConnection());
    // Reached only if the constructor accepts the connection; without it the test would pass
    // although nothing was thrown.
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Connection cannot be nil.  Make sure the connection has been opened.");
  }
}

// Gives the test names a readable ending, such as "/Rest" instead of an index.
std::string transportName(const ::testing::TestParamInfo<cloud::CloudTransport>& param) {
  return param.param == cloud::CloudTransport::Rest ? "Rest" : "Tcp";
}

INSTANTIATE_TEST_SUITE_P(Transports, IntegradorCloudTest,
                         ::testing::Values(cloud::CloudTransport::Rest, cloud::CloudTransport::Tcp), transportName);

// Needs no cloud server, so it is a plain TEST that runs once and not per transport.
TEST(IntegradorMongo, AStationListThatCannotBeReadBecomesTheAnswer) {
  platform::Settings settings;
  TIntegradorDependencias dependencies;
  dependencies.listarEstacoesAtivas = []() -> std::vector<core::TModelEstacao> {
    throw Error("no such table: ESTACAO");
  };
  TIntegrador objeto(settings, std::move(dependencies));
  // The list fails before any station is chosen, so host and port are empty and their three
  // carriage returns stand side by side.
  EXPECT_EQ(objeto.mongo(), "Exception --> \r\r\rno such table: ESTACAO");
}

}  // namespace
}  // namespace korvo
