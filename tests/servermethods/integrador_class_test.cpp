#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/datasnap/tcp_client.h"
#include "platform/net/network_error.h"
#include "servermethods/integrador_class.h"
#include "servermethods/remote_method_server.h"
#include "tests/datasnap/test_support.h"

namespace korvo {
namespace {

using namespace platform::datasnap::testing;
using nlohmann::json;

// One expected row of the method table; returnsText is false for the two methods that give no text
// back.
struct Published {
  const char* name;
  std::vector<std::string> parameters;
  bool returnsText;
};

// The order is part of the contract: the table is compared index by index, and the call figures
// below use the same positions.
const std::vector<Published> kPublished = {
    {"korvo", {}, true},
    {"mongo", {}, true},
    {"SetReceberUpdateGuid", {"Json"}, false},
    {"SetReceberRemoveGuid", {"Json"}, false},
    {"GetSaldoCrediarioCliente", {"Tipo", "Inscricao", "Filial"}, true},
    {"GetSaldoCategoriaFinanceira", {"Tipo", "Inscricao", "Filial"}, true},
    {"GetCadCategoriaFinanceira", {"Tipo", "Inscricao"}, true},
    {"GetSaldoCategoriaFinanceiraFilial", {"Tipo", "Inscricao", "Filial"}, true},
    {"GetChequeDevolvidoCliente", {"Tipo", "Inscricao"}, true},
};

// A function-local static, so the servers and objects made in this file are all given the same
// instance.
platform::Settings& settings() {
  static platform::Settings value = loopbackSettings();
  return value;
}

std::atomic<int> objectsMade{0};

// Builds the class with a counting factory. Objects made here get no dependencies of their own,
// and the tests below rely on their finding no station to serve.
platform::datasnap::ServerClass integrador() {
  return integradorServerClass([] {
    ++objectsMade;
    return std::make_unique<TIntegrador>(settings());
  });
}

TEST(IntegradorClass, PublishesTheNineMethodsInOrder) {
  const auto serverClass = integrador();
  EXPECT_EQ(serverClass.name, "TIntegrador");
  ASSERT_EQ(serverClass.methods.size(), kPublished.size());
  for (std::size_t i = 0; i < kPublished.size(); ++i) {
    EXPECT_EQ(serverClass.methods[i].name, kPublished[i].name);
    EXPECT_EQ(serverClass.methods[i].parameters, kPublished[i].parameters) << kPublished[i].name;
    EXPECT_EQ(serverClass.methods[i].returnsText, kPublished[i].returnsText) << kPublished[i].name;
  }
}

class IntegradorServerTest : public ::testing::Test {
 protected:
  // Sends valid credentials with the request, so a status other than 200 comes from the call
  // itself and not from a failed login.
  HttpAnswer get(const std::string& target) {
    return httpGet(running_.server.httpPort(), target, {{"Authorization", goodCredentials()}});
  }
  RunningServer running_{settings(), {integrador()}};
};

TEST_F(IntegradorServerTest, KorvoAnswersOverHttpAndTcp) {
  auto answer = get("/datasnap/rest/TIntegrador/korvo/");
  ASSERT_EQ(answer.status, 200U);
  const auto text = json::parse(answer.body)["result"][0].get<std::string>();
  // rfind(prefix, 0) can match only at position 0, which makes it a "starts with" test.
  EXPECT_EQ(text.rfind("KorvoDavudizevuRazidiz executando em ", 0), 0U) << text;
  // The clock value changes from run to run, so just its length is fixed: 37 characters of prefix
  // and 19 of "dd/mm/yyyy hh:mm:ss" give 56.
  EXPECT_EQ(text.size(), std::string("KorvoDavudizevuRazidiz executando em 14/12/2023 15:57:03").size());

  platform::datasnap::TcpClient client("127.0.0.1", running_.server.tcpPort(), "korvo", "qelun7362=");
  EXPECT_EQ(client.execute("TIntegrador.korvo")->rfind("KorvoDavudizevuRazidiz executando em ", 0), 0U);
}

// The objects of this server see no station: every method that answers a
// document answers empty text in the result envelope, never an error.
TEST_F(IntegradorServerTest, DocumentMethodsWithoutAServingStationAnswerEmptyText) {
  for (const char* target : {"/datasnap/rest/TIntegrador/GetSaldoCrediarioCliente/F/1/1/",
                             "/datasnap/rest/TIntegrador/GetSaldoCategoriaFinanceira/F/1/1/",
                             "/datasnap/rest/TIntegrador/GetSaldoCategoriaFinanceiraFilial/F/1/1/",
                             "/datasnap/rest/TIntegrador/GetCadCategoriaFinanceira/F/1/",
                             "/datasnap/rest/TIntegrador/GetChequeDevolvidoCliente/F/1/"}) {
    auto answer = get(target);
    EXPECT_EQ(answer.status, 200U) << target;
    // The braces build {"result":[""]}: an array holding one empty string, which differs from an
    // empty array or a null.
    EXPECT_EQ(json::parse(answer.body), json({{"result", {""}}})) << target << ": " << answer.body;
  }
}

TEST_F(IntegradorServerTest, MongoAnswersItsOutcomeAsText) {
  // The objects of this server see no station: no cloud server was reached.
  auto answer = get("/datasnap/rest/TIntegrador/mongo/");
  ASSERT_EQ(answer.status, 200U);
  EXPECT_EQ(json::parse(answer.body)["result"][0].get<std::string>(), "Connected --> 0") << answer.body;
}

// Names outside the table must be unreachable whatever they are in the class: HTTP gives 404 with
// an "error" member, and TCP throws on execute as well as on prepare.
TEST_F(IntegradorServerTest, OnlyTheNineMethodsAreCallable) {
  for (const char* method :
       {"conectarERP", "conectarCloud", "montarFiltroCategoria", "montarSQLSaldoFilial", "Create", "Free", "Destroy"}) {
    auto answer = get(std::string("/datasnap/rest/TIntegrador/") + method + "/");
    EXPECT_EQ(answer.status, 404U) << method;
    EXPECT_TRUE(json::parse(answer.body).contains("error")) << method;
  }
  platform::datasnap::TcpClient client("127.0.0.1", running_.server.tcpPort(), "korvo", "qelun7362=");
  EXPECT_THROW(client.execute("TIntegrador.conectarERP"), Error);
  EXPECT_THROW(client.prepare("TIntegrador.montarFiltroCategoria"), Error);
  // Three slots for a method with two parameters: Tipo, Inscricao and the returned text.
  EXPECT_EQ(client.prepare("TIntegrador.GetChequeDevolvidoCliente").size(), 3U);
}

// Two calls on the first connection share one object and the second connection gets its own, so
// three calls add two objects. A new object per call would add three.
TEST_F(IntegradorServerTest, OneObjectPerSession) {
  const int before = objectsMade;
  platform::datasnap::TcpClient first("127.0.0.1", running_.server.tcpPort(), "korvo", "qelun7362=");
  platform::datasnap::TcpClient second("127.0.0.1", running_.server.tcpPort(), "korvo", "qelun7362=");
  first.execute("TIntegrador.korvo");
  first.execute("TIntegrador.korvo");
  second.execute("TIntegrador.korvo");
  EXPECT_EQ(objectsMade, before + 2);
}

TEST(RemoteMethodServer, PublishesTIntegradorAndStartsOnTheGivenPorts) {
  auto server = makeRemoteMethodServer(settings(), [] { return std::make_unique<TIntegrador>(settings()); });
  // Port 0 lets the system choose, so the request below asks httpPort() for the actual number
  // after start().
  server->setHttpPort(0);
  server->start();
  EXPECT_TRUE(server->running());
  auto answer =
      httpGet(server->httpPort(), "/datasnap/rest/TIntegrador/korvo/", {{"Authorization", goodCredentials()}});
  EXPECT_EQ(answer.status, 200U);
  server->stop();
  EXPECT_FALSE(server->running());
}

// Each call counts once, under its published name, by how it ended.
TEST(IntegradorClass, CallsAreCountedByMethodAndOutcome) {
  // The two failures strike at different depths. An unreadable station list is caught inside the
  // method's guard and becomes an empty answer with status 200; a failing run flag escapes it and
  // becomes status 500.
  enum class Trouble { none, stationsFailInsideTheGuard, runFlagFails };
  // Atomic because the test thread changes it while server threads read it. It is declared before
  // the server, so the factory's reference stays valid until the server is gone.
  std::atomic<Trouble> trouble{Trouble::none};
  auto gate = std::make_shared<CallGate>();
  auto figures = std::make_shared<CallFigures>();
  auto factory = [&trouble] {
    TIntegradorDependencias dependencies;
    // The run flag is off, so only the frame's guarded step lists the stations.
    dependencies.podeExecutar = [&trouble] {
      if (trouble == Trouble::runFlagFails) throw Error("configuration store unreadable");
      return false;
    };
    dependencies.listarEstacoesAtivas = [&trouble] {
      if (trouble == Trouble::stationsFailInsideTheGuard) throw Error("stations unreadable");
      return std::vector<core::TModelEstacao>{};
    };
    return std::make_unique<TIntegrador>(settings(), std::move(dependencies));
  };
  RunningServer running(settings(), {integradorServerClass(factory, gate, figures)});
  const auto call = [&](const std::string& method) {
    return httpGet(running.server.httpPort(), "/datasnap/rest/TIntegrador/" + method,
                   {{"Authorization", goodCredentials()}});
  };

  EXPECT_EQ(call("korvo").status, 200U);
  EXPECT_EQ(call("GetCadCategoriaFinanceira/F/1").status, 200U);
  trouble = Trouble::stationsFailInsideTheGuard;
  EXPECT_EQ(call("GetCadCategoriaFinanceira/F/1").status, 200U);
  trouble = Trouble::runFlagFails;
  EXPECT_EQ(call("GetCadCategoriaFinanceira/F/1").status, 500U);
  trouble = Trouble::none;
  // The deadline is already reached, so this succeeds without waiting for open calls. From here on
  // the gate turns calls away, which the next request sees as a 500.
  ASSERT_TRUE(gate->drain(std::chrono::steady_clock::now()));
  EXPECT_EQ(call("korvo").status, 500U);

  // Zero-based positions in the published order; the assertion on the name stops the test if the
  // table is ever rearranged.
  const auto korvo = 0;
  const auto cad = 6;
  ASSERT_EQ(kIntegradorMethodNames[cad], "GetCadCategoriaFinanceira");
  EXPECT_EQ(figures->calls(korvo, CallOutcome::answered), 1U);
  EXPECT_EQ(figures->calls(korvo, CallOutcome::refused), 1U);
  EXPECT_EQ(figures->calls(cad, CallOutcome::answered), 1U);
  EXPECT_EQ(figures->calls(cad, CallOutcome::emptyAfterError), 1U);
  EXPECT_EQ(figures->calls(cad, CallOutcome::error), 1U);
  // Latency is recorded whatever the outcome: one answered, one empty after an error and one
  // failed make 3 here, and korvo's answered and refused calls make 2.
  EXPECT_EQ(figures->latency(cad).snapshot().count, 3U);
  EXPECT_EQ(figures->latency(korvo).snapshot().count, 2U);
  // Starts at 1 because korvo, at 0, was called; the methods nobody called must have no samples.
  for (std::size_t method = 1; method < kIntegradorMethodNames.size(); ++method) {
    if (method != cad) {
      EXPECT_EQ(figures->latency(method).snapshot().count, 0U) << kIntegradorMethodNames[method];
    }
  }
}

TEST(CloudFailure, ClassifiedByWhatTheNetworkLayerSaw) {
  using platform::net::NetworkError;
  EXPECT_EQ(cloudFailureOf(NetworkError(NetworkError::Kind::unreachable, "refused")), CloudFailure::refused);
  EXPECT_EQ(cloudFailureOf(NetworkError(NetworkError::Kind::timedOut, "slow")), CloudFailure::timedOut);
  EXPECT_EQ(cloudFailureOf(NetworkError(NetworkError::Kind::broken, "reset")), CloudFailure::badReply);
  EXPECT_EQ(cloudFailureOf(NetworkError(NetworkError::Kind::untrusted, "expired")), CloudFailure::untrusted);
  EXPECT_EQ(cloudFailureOf(Error("The server's answer is not a value list")), CloudFailure::badReply);
}

}  // namespace
}  // namespace korvo
