// The service module in this process, stopped while a remote call is still
// running: the stop returns after its bounded waits, and the log writer and
// the data module stay alive for the call until it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/data_modulo.h"
#include "platform/firebird/query.h"
#include "service/service_module.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/datasnap/test_support.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"
#include "tests/support/file_text.h"
#include "tests/support/serving_station.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/wait_until.h"

namespace korvo::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

using korvo::testing::fileText;
using korvo::testing::waitUntil;

std::string batch(std::initializer_list<std::pair<int, int>> filialMovimento) {
  json itens = json::array();
  for (const auto& [filial, movimento] : filialMovimento) {
    itens.push_back({{"rEC_MCX", movimento},
                     {"rEC_FIL", filial},
                     {"rEC_DTA", "2024-01-02T00:00:00.000Z"},
                     {"rEC_GUID", 1001},
                     {"rEC_PAR", 1},
                     {"rEC_PER", 1}});
  }
  return json{{"items", {{"listHelper", json::array({itens.size()})}, {"items", itens}}}}.dump();
}

class ServicoParando : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto problem = korvo::testing::openTestDatabase(servidorFirebird_, banco_, "parada.fdb")) FAIL() << *problem;
    erp_.emplace(banco_->options());
    erp_testing::ErpFixture(*erp_).add(erp_testing::Receber{.mcx = 1});

    settings_.set(platform::setting::kRemoteTcpPort, "0");
    settings_.set(platform::setting::kRemoteListenAddress, "127.0.0.1");
    settings_.set(platform::setting::kRemoteStopWaitMs, "200");
    settings_.set(platform::setting::kRegistryRoot, (dir_.path() / "registro").string());
    settings_.set(platform::setting::kErpAdminPassword, servidorFirebird_.options.password);
    settings_.set(platform::setting::kCloudUser, cloudPart_.options().user);
    settings_.set(platform::setting::kCloudPassword, cloudPart_.options().password);

    // The configuration database as the family's other programs leave it:
    // one serving station on this test's ERP database, HTTP port chosen by
    // the system.
    korvo::testing::writeStoreConfiguration(
        dir_.path(), {servidorFirebird_.host, static_cast<std::uint16_t>(servidorFirebird_.port), banco_->filePath(),
                      cloudPart_.httpPort()});
  }

  void TearDown() override {
    erp_.reset();
    banco_.reset();
  }

  std::string log() const { return fileText(dir_.path() / "LogDavudizevuRazidiz.log"); }
  std::string directory() const { return dir_.path().string() + "/"; }

  std::optional<json> result(std::uint16_t porta, const std::string& method, const std::vector<std::string>& args) {
    using namespace platform::datasnap::testing;
    const auto resposta = httpCall(porta, "POST", "/datasnap/rest/TIntegrador/%22" + method + "%22/",
                                   {{"Authorization", goodCredentials()}}, json{{"_parameters", args}}.dump());
    if (resposta.closed) return std::nullopt;
    return json::parse(resposta.body, nullptr, false);
  }

  std::string guid() {
    platform::firebird::Query query(*erp_);
    query.setSql("select REC_GUID from RECEBER where REC_MCX = 1");
    query.open();
    return query.field("REC_GUID").isNull() ? "null" : query.field("REC_GUID").asText();
  }

  korvo::testing::TempDir dir_;
  platform::Settings settings_;
  korvo::testing::CloudTestServer cloudPart_;
  erp_testing::TestServer servidorFirebird_;
  std::optional<erp_testing::ErpDatabase> banco_;
  std::optional<platform::firebird::Connection> erp_;
};

TEST_F(ServicoParando, AStopCancelsAWriteWaitingOnALockAndReleasesEverythingAndALaterStartIsClean) {
  TKorvoDavudizevuRazidiz servico(settings_, directory());
  servico.start();
  ASSERT_TRUE(servico.server().running()) << log();
  const auto porta = servico.server().httpPort();

  // Another transaction holds the receivable: the call's first update waits
  // on its lock (far longer than the stop waits).
  platform::firebird::Connection bloqueio(banco_->options());
  bloqueio.startTransaction();
  platform::firebird::Query trava(bloqueio);
  trava.setSql("update RECEBER set REC_VLR = 1 where REC_MCX = 1");
  trava.execute();

  std::thread chamada([&] { result(porta, "SetReceberUpdateGuid", {batch({{1, 1}, {1, 2}})}); });
  ASSERT_TRUE(waitUntil([&] { return log().find("DodoDodo conectado --> True") != std::string::npos; })) << log();
  std::this_thread::sleep_for(100ms);  // into the lock wait

  // The stop cancels the waiting statement: the call ends through its
  // error path, nothing of the batch written, and nothing is kept for it.
  servico.stop();
  chamada.join();
  EXPECT_FALSE(servico.server().running());
  EXPECT_NE(log().find("chamada(s) em andamento após 200 ms; cancelando 1 comando(s) no ERP"), std::string::npos)
      << log();
  EXPECT_NE(log().find("Erro --> SetReceberUpdateGuid -->The ERP statement was cancelled: the service is stopping"),
            std::string::npos)
      << log();
  EXPECT_EQ(log().find("Parada com"), std::string::npos) << log();
  EXPECT_FALSE(servico.configurationOpen());
  bloqueio.rollback();
  EXPECT_EQ(guid(), "null");

  // The next start begins afresh: the ERP takes statements again.
  servico.start();
  ASSERT_TRUE(servico.server().running()) << log();
  EXPECT_EQ(log().find("Erro --> SetReceberUpdateGuid"), std::string::npos);
  const auto respostaOk = result(servico.server().httpPort(), "SetReceberUpdateGuid", {batch({{1, 1}})});
  ASSERT_TRUE(respostaOk);
  EXPECT_EQ(guid(), "1001");
  servico.stop();
  EXPECT_FALSE(servico.configurationOpen());
}

TEST_F(ServicoParando, ACallWaitingOnTheCloudOutlivesTheStopAndFinishesItsLines) {
  using korvo::testing::CloudScript;
  cloudPart_.script("FindDocumentCategoriaFinanceiraSaldo",
                    CloudScript::answer(R"({"categoriaFinanceira":[{"saldoReceber":49.75}]})", 1500ms));
  TKorvoDavudizevuRazidiz servico(settings_, directory());
  servico.start();
  ASSERT_TRUE(servico.server().running()) << log();
  const auto porta = servico.server().httpPort();

  std::optional<json> resposta;
  std::thread chamada([&] { resposta = result(porta, "GetSaldoCategoriaFinanceira", {"F", "12345678909", "1"}); });
  ASSERT_TRUE(waitUntil([&] { return cloudPart_.inProgress() == 1; })) << log();

  servico.stop();
  EXPECT_FALSE(servico.server().running());
  EXPECT_NE(log().find("Parada com 1 chamada(s) em andamento"), std::string::npos) << log();
  EXPECT_TRUE(servico.configurationOpen());

  // The cloud answers after the stop: the call builds its answer, and its
  // last lines reach the log writer the stop kept for it.
  chamada.join();
  ASSERT_TRUE(waitUntil([&] {
    return log().find("TIntegrador --> GetSaldoCategoriaFinanceira --> Fim") != std::string::npos;
  })) << log();
  EXPECT_NE(log().find("TIntegrador --> GetSaldoCategoriaFinanceira --> RootClass.ToJsonString --> Fim"),
            std::string::npos)
      << log();
  EXPECT_EQ(log().find("Erro --> GetSaldoCategoriaFinanceira"), std::string::npos) << log();
  if (resposta && !resposta->is_discarded() && resposta->contains("result")) {
    const auto documento = json::parse((*resposta)["result"][0].get<std::string>());
    EXPECT_EQ(documento["cliente"][0]["receber"], 49.75) << *resposta;
  }

  servico.start();  // releases what the stop kept
  servico.stop();
  EXPECT_FALSE(servico.configurationOpen());
}

}  // namespace
}  // namespace korvo::service
