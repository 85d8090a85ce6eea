// The methods that read and write only the ERP database, end to end: a real
// client calls the running server, which reads a real Firebird database; the
// exact answer and the exact log lines are compared.
#include <gtest/gtest.h>

#include <thread>

#include "platform/datasnap/tcp_client.h"
#include "platform/firebird/query.h"
#include "tests/servermethods/integrador_test_support.h"

namespace korvo::testing {
namespace {

using erp_testing::CategoriaFinanceira;
using erp_testing::Cheque;
using erp_testing::date;
using erp_testing::money;
using erp_testing::Receber;

constexpr const char* kCategoriaPadrao =
    R"({"cTF_APE":"PADRAO","cTF_BCS":"N","cTF_CKD":"N","cTF_CKL":"N","cTF_COD":1,"cTF_DIA":0,"cTF_LCC":"N",)"
    R"("cTF_LCR":"N","cTF_LCVC":"N","cTF_LIM":0,"cTF_NOM":"Credi\u00E1rio Padr\u00E3o","cTF_PAD":"N"})";
constexpr const char* kCategoriaEspecial =
    R"({"cTF_APE":"","cTF_BCS":"N","cTF_CKD":"N","cTF_CKL":"S","cTF_COD":2,"cTF_DIA":5,"cTF_LCC":"N",)"
    R"("cTF_LCR":"N","cTF_LCVC":"S","cTF_LIM":1500.5,"cTF_NOM":"Cr\u00E9dito Especial","cTF_PAD":"N"})";

// Wraps zero or more category objects, already joined by commas, in the expected document;
// "cliente" is an empty array in every case.
std::string categorias(const std::string& entradas) {
  return R"({"categoriaFinanceira":[)" + entradas + R"(],"cliente":[]})";
}

// Tipo and Inscricao pass through the JSON library so that they are quoted and escaped, while the
// two counts are written as bare numbers. The order of the members is part of the expected text.
std::string cheques(const std::string& tipo, const std::string& inscricao, int total, int devolvidos) {
  return R"({"tipo":)" + nlohmann::json(tipo).dump() + R"(,"inscricao":)" + nlohmann::json(inscricao).dump() +
         R"(,"totalCheques":)" + std::to_string(total) + R"(,"chequesDevolvidos":)" + std::to_string(devolvidos) +
         R"(,"erro":""})";
}

// Two categories; customer 10 (category 2) with five cheques of which two
// came back, plus one of another company; customer 11, whose type and number
// hold single quotes (category 1), with one cheque.
class MetodosDeLeitura : public IntegradorErpTest {
 protected:
  void preencherErp() override {
    fixture().add(CategoriaFinanceira{.cod = 1});
    adicionarCategoriaEspecialEClientes();
    // Cheques 1 and 2 get status 3 and the return dates 2024-03-01 and 2024-03-02; cheques 3 to 5
    // get status 1 and no date. Customer 10 therefore counts 5 in total and 2 returned.
    for (int cheque = 1; cheque <= 5; ++cheque) {
      fixture().add(Cheque{.cod = cheque,
                           .col = 10,
                           .vlr = money("100"),
                           .sts = cheque <= 2 ? 3 : 1,
                           .ddv = cheque <= 2 ? std::optional(date(2024, 3, cheque)) : std::nullopt});
    }
    // A returned cheque of company 2 for the same customer. If the company were not filtered, the
    // answer would be 6 and 3 instead of 5 and 2.
    fixture().add(Cheque{.emp = 2, .cod = 6, .col = 10, .sts = 3, .ddv = date(2024, 3, 9)});
    fixture().add(Cheque{.cod = 7, .col = 11});
  }
};

TEST_F(MetodosDeLeitura, CategoryRegisterAnswersExactDocumentsAndLogsEveryStep) {
  // One call of the table: what it shows, its arguments in published order, and the whole text
  // expected back.
  struct Caso {
    const char* descricao;
    std::vector<std::string> argumentos;
    std::string resposta;
  };
  // The empty Inscricao lists both categories, while one of three blanks finds no customer, so
  // blanks are not trimmed. The row with quotes would break an SQL literal that did not escape
  // them.
  const std::vector<Caso> casos = {
      {"every category, Tipo ignored", {"X", ""}, categorias(std::string(kCategoriaPadrao) + "," + kCategoriaEspecial)},
      {"one customer, accented name escaped", {"F", "12345678909"}, categorias(kCategoriaEspecial)},
      {"quotes in Tipo and Inscricao", {"'", "987'654"}, categorias(kCategoriaPadrao)},
      {"a customer the ERP does not hold", {"F", "00000000000"}, categorias("")},
      {"an Inscricao of blanks is not empty", {"F", "   "}, categorias("")},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    // Marks the log before the call, so that the comparison sees this call's lines alone and not
    // those of earlier cases.
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp("GetCadCategoriaFinanceira", caso.argumentos), caso.resposta);
    // The same lines are expected in every case: a customer that is not found is a normal answer
    // and not a logged error.
    EXPECT_EQ(log_.desde(marca), linhasDaResposta("GetCadCategoriaFinanceira"));
  }

  // The path form of the REST call reaches the same method.
  using namespace platform::datasnap::testing;
  const auto resposta =
      httpGet(server().httpPort(), "/datasnap/rest/TIntegrador/GetCadCategoriaFinanceira/F/12345678909/",
              {{"Authorization", goodCredentials()}});
  EXPECT_EQ(nlohmann::json::parse(resposta.body)["result"][0], categorias(kCategoriaEspecial));
}

TEST_F(MetodosDeLeitura, ReturnedChequesCountOnlyCompanyOneAndQuoteTheArguments) {
  const auto marca = log_.marca();
  EXPECT_EQ(chamarHttp("GetChequeDevolvidoCliente", {"F", "12345678909"}), cheques("F", "12345678909", 5, 2));
  EXPECT_EQ(log_.desde(marca), linhasDaResposta("GetChequeDevolvidoCliente"));

  // The quotes come back unchanged in the answer, so any escaping done for the SQL must not leak
  // into it.
  EXPECT_EQ(chamarHttp("GetChequeDevolvidoCliente", {"'", "987'654"}), cheques("'", "987'654", 1, 0));
  // An unknown customer gives zero counts with an empty "erro", and so does an Inscricao of
  // blanks, which is echoed as it was sent.
  EXPECT_EQ(chamarHttp("GetChequeDevolvidoCliente", {"F", "00000000000"}), cheques("F", "00000000000", 0, 0));
  EXPECT_EQ(chamarHttp("GetChequeDevolvidoCliente", {"F", "   "}), cheques("F", "   ", 0, 0));
}

TEST_F(MetodosDeLeitura, SessionsCallingAtOnceOverHttpAndTcpGetTheirOwnAnswers) {
  // The three answers all differ, so a session that received another one's result would show up as
  // a failure.
  const std::vector<Pedido> pedidos = {
      {{"F", "12345678909"}, cheques("F", "12345678909", 5, 2)},
      {{"'", "987'654"}, cheques("'", "987'654", 1, 0)},
      {{"F", "00000000000"}, cheques("F", "00000000000", 0, 0)},
  };
  const auto falhas = chamarEmSessoesSimultaneas("GetChequeDevolvidoCliente", pedidos, 8);
  // The streamed part is evaluated only when the expectation fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(falhas.empty()) << falhas.front();
}

// Stations, run flag and an unreachable ERP server, on the register method.
TEST_F(MetodosDeLeitura, EveryServingStationRunsAndTheRunFlagGatesOnlyTheConnect) {
  // The blocks below share one database and build on each other: each changes stations or the run
  // flag, and the next relies on what was restored or left behind.
  const std::vector<std::string> argumentos = {"F", "12345678909"};
  const auto start = "TIntegrador --> GetCadCategoriaFinanceira --> Inicio";
  const auto end = "TIntegrador --> GetCadCategoriaFinanceira --> Fim";
  const auto jsonInicio = "TIntegrador --> GetCadCategoriaFinanceira --> RootClass.ToJsonString --> Inicio";
  const auto jsonFim = "TIntegrador --> GetCadCategoriaFinanceira --> RootClass.ToJsonString --> Fim";

  {
    SCOPED_TRACE("two serving stations: the work runs twice, the connect once");
    auto segunda = estacaoDoBanco();
    segunda.contrato = "LOJA02";
    // LOJA02 serves beside LOJA01, whereas LOJA03 below is left out for its branch 2, so two
    // rounds of work are expected and not three.
    segunda.plataforma = 0;  // listed after the first
    inserirEstacao(segunda);
    auto naoServe = estacaoDoBanco();
    naoServe.contrato = "LOJA03";
    naoServe.filial = 2;
    inserirEstacao(naoServe);
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp("GetCadCategoriaFinanceira", argumentos), categorias(kCategoriaEspecial));
    // The JSON lines appear twice, once per serving station, yet the answer holds a single
    // document: the rounds are not joined together.
    EXPECT_EQ(log_.desde(marca),
              linhasDaChamada("GetCadCategoriaFinanceira", {jsonInicio, jsonFim, jsonInicio, jsonFim}));
    // Back to the one original station, so that the exact line counts in the next blocks hold.
    executarSql("DELETE FROM ESTACAO WHERE CONTRATO <> 'LOJA01'");
  }
  {
    SCOPED_TRACE("run flag off in a fresh session: the statement opens \"database.fdb\" and fails");
    executarSql("UPDATE SERVICO SET EXECUTAR = 'N'");
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp("GetCadCategoriaFinanceira", argumentos), "");
    const auto linhas = log_.desde(marca);
    // Stops the test on a wrong count, because the indexed reads below would run past the end of a
    // shorter list.
    ASSERT_EQ(linhas.size(), 5U) << ::testing::PrintToString(linhas);
    EXPECT_EQ(linhas[0], start);
    EXPECT_EQ(linhas[1], "Verifica Execução");
    EXPECT_EQ(linhas[2], "DodoDodo conectado --> False");
    // The error's wording comes from the database library, so just its prefix and the file name
    // are checked.
    EXPECT_EQ(linhas[3].rfind("Erro --> GetCadCategoriaFinanceira -->", 0), 0U) << linhas[3];
    EXPECT_NE(linhas[3].find("database.fdb"), std::string::npos) << linhas[3];
    EXPECT_EQ(linhas[4], end);
  }
  {
    SCOPED_TRACE("run flag off after a connect in the same session: the last DATABASE is opened again");
    executarSql("UPDATE SERVICO SET EXECUTAR = 'S'");
    // Filled by the first call and sent with the second, which puts both in one session and so on
    // one object. The calls without it start a fresh session.
    std::string sessao;
    EXPECT_EQ(chamarHttp("GetCadCategoriaFinanceira", argumentos, &sessao), categorias(kCategoriaEspecial));
    executarSql("UPDATE SERVICO SET EXECUTAR = 'N'");
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp("GetCadCategoriaFinanceira", argumentos, &sessao), categorias(kCategoriaEspecial));
    // No "Inicio conexão" line: the connect step was skipped, and still the statement ran and gave
    // the document.
    EXPECT_EQ(log_.desde(marca), (std::vector<std::string>{start, "Verifica Execução", "DodoDodo conectado --> False",
                                                           jsonInicio, jsonFim, end}));
    // The next blocks need the flag on, or they would never reach the connect step.
    executarSql("UPDATE SERVICO SET EXECUTAR = 'S'");
  }
  {
    SCOPED_TRACE("the ERP server unreachable: the station's error alone, then the method's");
    // Port 1 is expected to have no listener, so the attempt fails; the logged address takes the
    // form host/port:file.
    executarSql("UPDATE ESTACAO SET MAQUINA = '127.0.0.1', PORTA = 1");
    const auto text = "127.0.0.1/1:" + estacaoDoBanco().file;
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp("GetChequeDevolvidoCliente", argumentos), "");
    const auto linhas = log_.desde(marca);
    // Three lines more than with no serving station: the address tried, the connection's error,
    // and the method's own error once its statement fails too.
    ASSERT_EQ(linhas.size(), 8U) << ::testing::PrintToString(linhas);
    EXPECT_EQ(linhas[0], "TIntegrador --> GetChequeDevolvidoCliente --> Inicio");
    EXPECT_EQ(linhas[1], "Verifica Execução");
    EXPECT_EQ(linhas[2], "Inicio conexão");
    EXPECT_EQ(linhas[3], "Conexão DodoDodo --> " + text);
    EXPECT_NE(linhas[4].find("127.0.0.1"), std::string::npos) << linhas[4];
    EXPECT_EQ(linhas[5], "DodoDodo conectado --> False");
    EXPECT_EQ(linhas[6].rfind("Erro --> GetChequeDevolvidoCliente -->", 0), 0U) << linhas[6];
    EXPECT_EQ(linhas[7], "TIntegrador --> GetChequeDevolvidoCliente --> Fim");
  }
  {
    SCOPED_TRACE("no serving station: empty answer, only the frame's own lines");
    // The station still carries the unreachable address from the block above, yet no connection
    // error is logged: with the web flag off it is not tried at all. The run flag is on, so
    // "Inicio conexão" still appears.
    executarSql("UPDATE ESTACAO SET WEBDODODODO = 'N'");
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp("GetChequeDevolvidoCliente", argumentos), "");
    EXPECT_EQ(log_.desde(marca),
              (std::vector<std::string>{"TIntegrador --> GetChequeDevolvidoCliente --> Inicio", "Verifica Execução",
                                        "Inicio conexão", "DodoDodo conectado --> False",
                                        "TIntegrador --> GetChequeDevolvidoCliente --> Fim"}));
  }
}

}  // namespace
}  // namespace korvo::testing
