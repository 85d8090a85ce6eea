// SetReceberUpdateGuid and SetReceberRemoveGuid end to end: batches sent by
// real clients, the receivables read back from the ERP database.
#include <gtest/gtest.h>

#include <map>

#include "platform/datasnap/tcp_client.h"
#include "platform/firebird/query.h"
#include "tests/servermethods/integrador_test_support.h"

namespace korvo::testing {
namespace {

using erp_testing::date;
using erp_testing::Receber;
using nlohmann::json;

// One entry, named by its key; `guid` is whatever JSON value the test sends.
json entrada(int mcx, json guid, int fil = 1, int per = 1, int par = 1) {
  return {{"rEC_MCX", mcx},   {"rEC_FIL", fil}, {"rEC_DTA", "2024-01-02T00:00:00.000Z"},
          {"rEC_GUID", guid}, {"rEC_PAR", par}, {"rEC_PER", per}};
}

std::string batch(const std::vector<json>& entradas, std::size_t quantidade) {
  return json{{"items", {{"listHelper", json::array({quantidade})}, {"items", entradas}}}}.dump();
}
std::string batch(const std::vector<json>& entradas) { return batch(entradas, entradas.size()); }

// Five receivables of customer 10 without an identifier (movements 1 to 5),
// one that already has 77 (movement 6), and identifier 500 at branches 2 and 3
// of company 1 and at company 2.
class ReceberGuid : public IntegradorErpTest {
 protected:
  void preencherErp() override {
    fixture().addCustomer(10, "F", "12345678909");
    for (int mcx = 1; mcx <= 5; ++mcx) fixture().add(Receber{.mcx = mcx, .col = 10});
    fixture().add(Receber{.mcx = 6, .col = 10, .guid = 77});
    fixture().add(Receber{.fil = 2, .dta = date(2024, 2, 3), .per = 2, .mcx = 7, .par = 2, .col = 10, .guid = 500});
    fixture().add(Receber{.fil = 3, .mcx = 8, .col = 10, .guid = 500});
    fixture().add(Receber{.emp = 2, .mcx = 9, .col = 10, .guid = 500});
    antes_ = identificadores();
  }

  // "company/movement=identifier" of every receivable, in key order.
  std::vector<std::string> identificadores() {
    platform::firebird::Query query(erp());
    query.setSql("select REC_EMP, REC_MCX, REC_GUID from RECEBER order by REC_EMP, REC_MCX");
    query.open();
    std::vector<std::string> linhas;
    for (; !query.eof(); query.next()) {
      const auto guid = query.field("REC_GUID");
      linhas.push_back(query.field("REC_EMP").asText() + "/" + query.field("REC_MCX").asText() + "=" +
                       (guid.isNull() ? "null" : guid.asText()));
    }
    return linhas;
  }

  // The table as it stood after SetUp with the given changes.
  std::vector<std::string> antesCom(const std::map<std::string, std::string>& mudancas) const {
    auto linhas = antes_;
    for (auto& linha : linhas) {
      const auto chave = linha.substr(0, linha.find('='));
      if (auto mudanca = mudancas.find(chave); mudanca != mudancas.end()) linha = chave + "=" + mudanca->second;
    }
    return linhas;
  }

  // Sends a batch over HTTP in a fresh session; answers the lines it logged.
  std::vector<std::string> enviar(const std::string& method, const std::string& documento) {
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp(method, {documento}), std::nullopt);
    return log_.desde(marca);
  }

  std::vector<std::string> antes_;
};

TEST_F(ReceberGuid, UpdateWritesTheFirstNEntriesInOneTransactionAndNeverOverwrites) {
  // Five entries, "listHelper" 4: the fifth is ignored; the fourth names
  // movement 6, whose 77 stays. Member names in any letter case.
  auto quarta = entrada(6, 1006);
  auto terceira = json{{"REC_MCX", 3},       {"rec_fil", 1}, {"Rec_Dta", "2024-01-02T00:00:00.000Z"},
                       {"REC_GUID", "1003"}, {"rec_par", 1}, {"REC_PER", 1}};
  const auto linhas = enviar("SetReceberUpdateGuid",
                             batch({entrada(1, 1001), entrada(2, 1002), terceira, quarta, entrada(5, 1005)}, 4));
  // conectarERP's lines only: no start or end line for the writes.
  EXPECT_EQ(linhas, linhasDeConexao());
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}, {"1/2", "1002"}, {"1/3", "1003"}}));

  // An empty batch, and one without "items", change nothing and log no error.
  EXPECT_EQ(enviar("SetReceberUpdateGuid", batch({}, 0)), linhasDeConexao());
  EXPECT_EQ(enviar("SetReceberUpdateGuid", "{}"), linhasDeConexao());
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}, {"1/2", "1002"}, {"1/3", "1003"}}));
}

TEST_F(ReceberGuid, AFailingEntryUndoesTheWholeBatch) {
  struct Caso {
    const char* descricao;
    std::string documento;
    const char* message;  // part of the logged message
  };
  const std::vector<Caso> casos = {
      {"the third of five fails in the database (branch beyond the column)",
       batch({entrada(1, 1001), entrada(2, 1002), entrada(3, 1003, 70000), entrada(4, 1004), entrada(5, 1005)}), ""},
      {"an identifier that is not a whole number", batch({entrada(1, 1001), entrada(2, 1002), entrada(3, 10.5)}),
       "rEC_GUID of entry 3"},
      {"an identifier in text that is not a number", batch({entrada(1, 1001), entrada(2, "12a")}),
       "rEC_GUID of entry 2"},
      {"an identifier beyond the column", batch({entrada(1, 1001), entrada(2, 4294967296LL)}), "rEC_GUID of entry 2"},
      {"an entry without an identifier",
       batch({entrada(1, 1001),
              [] {
                auto semIdentificador = entrada(2, 0);
                semIdentificador.erase("rEC_GUID");
                return semIdentificador;
              }()}),
       "rEC_GUID of entry 2"},
      {"a count beyond the entries", batch({entrada(1, 1001)}, 2), ""},
      {"a date that is not ISO 8601", batch({json{{"rEC_MCX", 1}, {"rEC_GUID", 1}, {"rEC_DTA", "02/01/2024"}}}), ""},
      {"a list given as a plain array", json{{"items", json::array({entrada(1, 1001)})}}.dump(), ""},
      {"text that is not a JSON object", "[]", "The input value is not a valid Object"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    const auto linhas = enviar("SetReceberUpdateGuid", caso.documento);
    ASSERT_EQ(linhas.size(), 5U) << ::testing::PrintToString(linhas);
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 4), linhasDeConexao());
    EXPECT_EQ(linhas[4].rfind("Erro --> SetReceberUpdateGuid -->", 0), 0U) << linhas[4];
    EXPECT_NE(linhas[4].find(caso.message), std::string::npos) << linhas[4];
    EXPECT_EQ(identificadores(), antes_);
  }

  // The same for a removal: 500 stays everywhere.
  const auto linhas = enviar("SetReceberRemoveGuid", batch({entrada(0, 500), entrada(0, "x")}));
  ASSERT_EQ(linhas.size(), 5U);
  EXPECT_EQ(linhas[4].rfind("Erro --> SetReceberRemoveGuid -->rEC_GUID of entry 2", 0), 0U) << linhas[4];
  EXPECT_EQ(identificadores(), antes_);
}

// Keys that the plain reading rules would take as 0: a receivable of period
// 0 (movement 10) and one whose keys are all 0 are there to be hit.
class ReceberGuidChaves : public ReceberGuid {
 protected:
  void SetUp() override {
    ReceberGuid::SetUp();
    if (HasFatalFailure()) return;
    fixture().add(Receber{.per = 0, .mcx = 10, .col = 10});
    fixture().add(Receber{.fil = 0, .dta = date(1899, 12, 30), .per = 0, .mcx = 0, .par = 0, .col = 10});
    antes_ = identificadores();
  }
};

TEST_F(ReceberGuidChaves, AKeyThatIsNotAWholeNumberOfItsColumnFailsTheWholeBatch) {
  const auto com = [](int mcx, const char* membro, json valor) {
    auto result = entrada(mcx, 9100);
    if (valor.is_discarded()) {
      result.erase(membro);
    } else {
      result[membro] = std::move(valor);
    }
    return result;
  };
  const json falta(json::value_t::discarded);
  struct Caso {
    json entrada;
    const char* message;
  };
  const Caso casos[] = {
      {com(10, "rEC_PER", "x"), "rEC_PER of entry 2 is not a whole number that fits the column: 'x'"},
      {com(10, "rEC_PER", nullptr), "rEC_PER of entry 2 is missing, null or empty"},
      {com(10, "rEC_PER", falta), "rEC_PER of entry 2 is missing, null or empty"},
      {com(10, "rEC_PER", 0.5), "rEC_PER of entry 2 is not a whole number that fits the column: '0.5'"},
      {com(10, "rEC_PAR", 65537), "rEC_PAR of entry 2 is not a whole number that fits the column: '65537'"},
      {com(10, "rEC_FIL", "um"), "rEC_FIL of entry 2 is not a whole number that fits the column: 'um'"},
      {com(10, "rEC_MCX", json::array()), "an array where a value is expected"},
      {com(10, "rEC_MCX", 4294967306LL), "rEC_MCX of entry 2 is not a whole number that fits the column"},
      {com(10, "rEC_DTA", nullptr), "rEC_DTA of entry 2 is missing, null or empty"},
      {com(10, "rEC_DTA", falta), "rEC_DTA of entry 2 is missing, null or empty"},
      {json{{"rEC_GUID", 9100}}, "rEC_MCX of entry 2 is missing, null or empty"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada.dump());
    // The first entry is good and names a receivable: it is undone with the rest.
    const auto linhas = enviar("SetReceberUpdateGuid", batch({entrada(1, 1001), caso.entrada}));
    ASSERT_EQ(linhas.size(), 5U) << ::testing::PrintToString(linhas);
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 4), linhasDeConexao());
    EXPECT_EQ(linhas[4].rfind(std::string("Erro --> SetReceberUpdateGuid -->"), 0), 0U) << linhas[4];
    EXPECT_NE(linhas[4].find(caso.message), std::string::npos) << linhas[4];
    EXPECT_EQ(identificadores(), antes_);
  }
  // With its keys whole, the same entry stamps the receivable of period 0.
  EXPECT_EQ(enviar("SetReceberUpdateGuid", batch({com(10, "rEC_PER", 0)})), linhasDeConexao());
  EXPECT_EQ(identificadores(), antesCom({{"1/10", "9100"}}));
}

// An entry that names no receivable without an identifier changes nothing
// and is no error: a batch sent again after a lost answer names rows it
// already stamped.
TEST_F(ReceberGuid, AnEntryThatMatchesNoReceivableChangesNothingAndIsNoError) {
  EXPECT_EQ(enviar("SetReceberUpdateGuid", batch({entrada(1, 1001), entrada(2, 1002)})), linhasDeConexao());
  EXPECT_EQ(enviar("SetReceberUpdateGuid", batch({entrada(1, 1001), entrada(2, 1002), entrada(404, 1404)})),
            linhasDeConexao());
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}, {"1/2", "1002"}}));
}

class ReceberGuidLoteLimitado : public ReceberGuid {
 protected:
  ReceberGuidLoteLimitado() { settings_.set(platform::setting::kErpReceberBatchMaxEntries, "3"); }
};

TEST_F(ReceberGuidLoteLimitado, ABatchOfMoreEntriesThanTheSettingAllowsIsRefusedWhole) {
  auto linhas =
      enviar("SetReceberUpdateGuid", batch({entrada(1, 1001), entrada(2, 1002), entrada(3, 1003), entrada(4, 1004)}));
  ASSERT_EQ(linhas.size(), 5U) << ::testing::PrintToString(linhas);
  EXPECT_EQ(linhas[4], "Erro --> SetReceberUpdateGuid -->The batch names 4 entries, more than the 3 accepted");
  EXPECT_EQ(identificadores(), antes_);

  linhas = enviar("SetReceberRemoveGuid", batch({entrada(0, 500), entrada(0, 500), entrada(0, 500), entrada(0, 500)}));
  ASSERT_EQ(linhas.size(), 5U) << ::testing::PrintToString(linhas);
  EXPECT_EQ(linhas[4], "Erro --> SetReceberRemoveGuid -->The batch names 4 entries, more than the 3 accepted");
  EXPECT_EQ(identificadores(), antes_);

  EXPECT_EQ(enviar("SetReceberUpdateGuid", batch({entrada(1, 1001), entrada(2, 1002), entrada(3, 1003)})),
            linhasDeConexao());
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}, {"1/2", "1002"}, {"1/3", "1003"}}));
}

TEST_F(ReceberGuid, ABatchNestedDeeperThanTheLimitIsRefusedWhole) {
  const auto fundo = std::string(100000, '[') + std::string(100000, ']');
  const auto documento = R"({"items":{"listHelper":[1],"items":[{"rEC_MCX":1,"x":)" + fundo + "}]}}";
  const auto linhas = enviar("SetReceberUpdateGuid", documento);
  ASSERT_EQ(linhas.size(), 5U) << ::testing::PrintToString(linhas);
  EXPECT_EQ(linhas[4], "Erro --> SetReceberUpdateGuid -->JSON text nested deeper than 64 levels");
  EXPECT_EQ(identificadores(), antes_);
}

TEST_F(ReceberGuid, RemoveClearsTheIdentifierAtEveryBranchOfCompanyOneOnly) {
  EXPECT_EQ(enviar("SetReceberRemoveGuid", batch({entrada(99, 500)})), linhasDeConexao());
  EXPECT_EQ(identificadores(), antesCom({{"1/7", "null"}, {"1/8", "null"}}));
}

TEST_F(ReceberGuid, TheConnectionStaysOpenAfterAWriteAndARunFlagOffRefusesAFreshOne) {
  platform::datasnap::TcpClient sessao("127.0.0.1", server().tcpPort(), "korvo", "qelun7362=");
  sessao.execute("TIntegrador.SetReceberUpdateGuid", {batch({entrada(1, 1001)})});
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}}));

  // Run flag off: the same session still holds its open connection and writes.
  executarSql("UPDATE SERVICO SET EXECUTAR = 'N'");
  auto marca = log_.marca();
  sessao.execute("TIntegrador.SetReceberUpdateGuid", {batch({entrada(2, 1002)})});
  EXPECT_EQ(log_.desde(marca), (std::vector<std::string>{"Verifica Execução", "DodoDodo conectado --> True"}));
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}, {"1/2", "1002"}}));

  // A fresh session has no connection: the batch is refused, nothing changes.
  platform::datasnap::TcpClient outra("127.0.0.1", server().tcpPort(), "korvo", "qelun7362=");
  marca = log_.marca();
  outra.execute("TIntegrador.SetReceberRemoveGuid", {batch({entrada(0, 1001)})});
  const auto linhas = log_.desde(marca);
  ASSERT_EQ(linhas.size(), 3U) << ::testing::PrintToString(linhas);
  EXPECT_EQ(linhas[1], "DodoDodo conectado --> False");
  EXPECT_EQ(linhas[2], "Erro --> SetReceberRemoveGuid -->The ERP database connection is closed");
  EXPECT_EQ(identificadores(), antesCom({{"1/1", "1001"}, {"1/2", "1002"}}));
}

}  // namespace
}  // namespace korvo::testing
