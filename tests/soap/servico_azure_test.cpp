/*
 * Exercises the refresh that brings the SERVICO table in line with the list of systems held by the
 * web service. Each refresh test seeds rows, fixes the answer, runs buscarSistemasAzure with the
 * data module's own client and then reads the table back. Listed systems end with SITUACAO A and
 * all others with I, and a failed call or a nil item raises an error and leaves every row at I.
 * One fixture uses canned answers from a loopback server, the other a separate spyne process, and
 * both must have the endpoint in the settings before they recreate the data module.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/dao_servico.h"
#include "platform/error.h"
#include "platform/soap/http_rio.h"
#include "soap/servicoweb.h"
#include "tests/core/data_modulo_fixture.h"
#include "tests/soap/outside_programs.h"
#include "tests/soap/soap_test_server.h"

namespace korvo::core {
namespace {

using soap::testing::soapFault;
using soap::testing::soapResponse;

// Builds one list item without a versao element. The texts go in unescaped, so callers pass only
// text without markup.
std::string item(int sistema, const std::string& descricao, const std::string& servicoWindows) {
  return "<AzureVersaoSistema><sistema>" + std::to_string(sistema) + "</sistema><descricao>" + descricao +
         "</descricao><servicoWindows>" + servicoWindows + "</servicoWindows></AzureVersaoSistema>";
}

// Wraps items already joined into one string; an empty string gives a result element with no
// items.
std::string listagem(const std::string& itens) {
  return soapResponse("GetListagemSistemas", "<GetListagemSistemasResult>" + itens + "</GetListagemSistemasResult>");
}

// The refresh of SERVICO against our SOAP service on loopback, through the
// data module's own client.
class ServicoAzureTest : public DataModuloTest {
 protected:
  void SetUp() override {
    platform::Settings settings;
    settings.set(platform::setting::kWebServiceEndpoint, server_.url());
    settings.set(platform::setting::kWebServiceNamespace, "http://servicoweb.test");
    settings.set(platform::setting::kWebServiceToken, "TOKEN-X");
    settings.set(platform::setting::kWebServiceConnectTimeoutMs, "10000");
    settings.set(platform::setting::kWebServiceSendTimeoutMs, "10000");
    settings.set(platform::setting::kWebServiceReceiveTimeoutMs, "10000");
    // The data module takes its settings when it is recreated, so all of them are set before this.
    // The schema update follows, since the inserts need SERVICO with its columns.
    recreate(settings);
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
    // The flags follow the parameter order of inserir, EXECUTAR, ATUALIZAR, MONITORAR, SERVICO,
    // whereas linhas prints SERVICO first. Row 9, given as S, S, S, N, therefore reads N|S|S|S
    // before a refresh.
    inserir(9, "INTEGRADOR SERVICE", "S", "S", "S", "N", 2000801);
    inserir(6, "RAVIDUDA SERVICE", "N", "S", "N", "S", 1900000);
    inserir(3, "ANTIGO", "S", "N", "S", "N", 1800101);
  }

  void inserir(int codigo, const std::string& sistema, const std::string& executar, const std::string& atualizar,
               const std::string& monitorar, const std::string& servico, int versao) {
    // The texts are placed between the quotes as they are, so they must hold no apostrophe.
    // SITUACAO is not among the columns, so the insert leaves it to the table.
    executeSql("INSERT INTO SERVICO (CODIGO,SISTEMA,EXECUTAR,ATUALIZAR,MONITORAR,SERVICO,VERSAO) VALUES (" +
               std::to_string(codigo) + ",'" + sistema + "','" + executar + "','" + atualizar + "','" + monitorar +
               "','" + servico + "'," + std::to_string(versao) + ")");
  }

  // CODIGO|SISTEMA|SERVICO|EXECUTAR|ATUALIZAR|MONITORAR|VERSAO|SITUACAO of every row by code.
  std::vector<std::string> linhas() {
    // In SQLite, joining with a NULL gives NULL, so a row with one unset column would not come out
    // as a partly filled line.
    return column(
        "SELECT CODIGO||'|'||SISTEMA||'|'||SERVICO||'|'||EXECUTAR||'|'||ATUALIZAR||'|'||MONITORAR||'|'||VERSAO||'|'||"
        "SITUACAO FROM SERVICO ORDER BY CODIGO");
  }

  soap::testing::SoapTestServer server_;
};

TEST_F(ServicoAzureTest, KnownRowsKeepTheirFlagsNewOnesStartAtNAndUnlistedOnesStayInactive) {
  // Row 9 is known: it keeps its three flags and version 2000801, while SERVICO changes from N to
  // S with the servicoWindows of the item. Row 12 is new and gets N in its flags and version
  // 1800101, although the item gives no version. Rows 3 and 6 are not listed and end at I.
  server_.answerWith(listagem(item(9, "INTEGRADOR SERVICE", "S") + item(12, "NOVO SISTEMA", "N")));

  TControllerServico(dm()).buscarSistemasAzure(dm().WebService());

  EXPECT_EQ(linhas(), (std::vector<std::string>{
                          "3|ANTIGO|N|S|N|S|1800101|I",
                          "6|RAVIDUDA SERVICE|S|N|S|N|1900000|I",
                          "9|INTEGRADOR SERVICE|S|S|S|S|2000801|A",
                          "12|NOVO SISTEMA|N|N|N|N|1800101|A",
                      }));
  // The request carried the token setting and no unset texts.
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The SOAP action is recorded with its surrounding quotes, so they are part of the expected
  // text.
  EXPECT_EQ(requests[0].soapAction, "\"http://servicoweb.test/GetListagemSistemas\"");
  pugi::xml_document sent;
  ASSERT_TRUE(sent.load_string(requests[0].body.c_str()));
  // pugixml does not resolve namespaces, so the prefix is matched as plain text. A missing element
  // on this path yields a null node, whose reads are empty, and the checks below then fail without
  // a crash.
  auto parametro = sent.document_element().child("soap:Body").child("GetListagemSistemas").child("parametro");
  EXPECT_STREQ(parametro.child_value("token"), "TOKEN-X");
  EXPECT_STREQ(parametro.child_value("sistema"), "0");
  EXPECT_STREQ(parametro.child_value("quantidade"), "0");
  EXPECT_TRUE(parametro.child("data"));
  EXPECT_FALSE(parametro.child("descricao"));
  EXPECT_FALSE(parametro.child("servicoWindows"));
}

TEST_F(ServicoAzureTest, AFailedCallLeavesEveryRowInactiveAndRaisesItsMessage) {
  server_.answer([](const soap::testing::RecordedRequest&) {
    // The fault travels with status 500, and its text has to reach the caller as the message of
    // the Error.
    return soap::testing::CannedAnswer{500, soapFault("Token recusado")};
  });
  try {
    TControllerServico(dm()).buscarSistemasAzure(dm().WebService());
    // Reached only if the refresh returns normally; without it, a missing error would let the test
    // pass.
    ADD_FAILURE() << "no error raised";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Token recusado");
  }
  // A single distinct value proves that all rows share it, and the count below shows that none was
  // lost.
  EXPECT_EQ(column("SELECT DISTINCT SITUACAO FROM SERVICO"), std::vector<std::string>{"I"});
  EXPECT_EQ(column("SELECT COUNT(*) FROM SERVICO"), std::vector<std::string>{"3"});
}

TEST_F(ServicoAzureTest, ANilItemRaisesItsPositionBeforeAnyRowIsWritten) {
  // Row 0 is the key other lookups use; a nil item read as code 0 would rename it.
  inserir(0, "RAVIDUDA", "S", "S", "S", "N", 2000000);
  // The items around the nil one are valid, and the first would rename row 9 to OUTRO NOME. That
  // row keeping its name shows that the whole list is checked before the first write. Positions in
  // the message count from 1, so the second item is reported as 2.
  server_.answerWith(
      listagem(item(9, "OUTRO NOME", "N") + "<AzureVersaoSistema xsi:nil=\"true\" />" + item(12, "NOVO SISTEMA", "N")));
  try {
    TControllerServico(dm()).buscarSistemasAzure(dm().WebService());
    ADD_FAILURE() << "no error raised";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "O item 2 da listagem de sistemas do serviço web é nulo");
  }
  // Nothing inserted or replaced: the rows are as before, all left at "I".
  EXPECT_EQ(linhas(), (std::vector<std::string>{
                          "0|RAVIDUDA|N|S|S|S|2000000|I",
                          "3|ANTIGO|N|S|N|S|1800101|I",
                          "6|RAVIDUDA SERVICE|S|N|S|N|1900000|I",
                          "9|INTEGRADOR SERVICE|N|S|S|S|2000801|I",
                      }));
}

TEST_F(ServicoAzureTest, AnEmptyAnswerLeavesEveryRowInactive) {
  // An empty list is a valid answer and not an error: the outcome in the table matches that of a
  // failed call, but nothing is raised.
  server_.answerWith(listagem(""));
  TControllerServico(dm()).buscarSistemasAzure(dm().WebService());
  EXPECT_EQ(column("SELECT DISTINCT SITUACAO FROM SERVICO"), std::vector<std::string>{"I"});
  EXPECT_EQ(column("SELECT COUNT(*) FROM SERVICO"), std::vector<std::string>{"3"});
}

TEST_F(ServicoAzureTest, InserirAtualizarDropsItsErrorAndLeavesNothingOpen) {
  // Without its table the statement must fail, which forces the error path of the DAO. The error
  // must stay inside the method, and the connection must not be left in a transaction that would
  // affect later work.
  executeSql("DROP TABLE SERVICO");
  soap::AzureVersaoSistema sistema;
  sistema.sistema = 9;
  EXPECT_NO_THROW(TDAOServico(dm()).inserirAtualizarSistemaAzure(sistema));
  EXPECT_FALSE(dm().SQLiteConnection().inTransaction());
}

TEST_F(ServicoAzureTest, TheDataModuleBindsItsClientToTheEndpointSetting) {
  EXPECT_EQ(dm().RIO().url(), server_.url());
  // The client is addressed by its URL alone, with no WSDL location set.
  EXPECT_TRUE(dm().RIO().wsdlLocation().empty());
  EXPECT_EQ(dm().WebService().serviceNamespace(), "http://servicoweb.test");
  // A time-out that is not a number is refused before any client is made.
  platform::Settings ruins;
  EXPECT_THROW(ruins.set(platform::setting::kWebServiceConnectTimeoutMs, "cem"), Error);
}

// The refresh against the spyne server, whose answer to the token "ITEM-NULO"
// has a nil second item, and to any other token three systems.
class ServicoAzureSpyneTest : public DataModuloTest {
 protected:
  // Takes the place of SetUp because the token, which picks the server's answer, differs between
  // tests. GTEST_SKIP returns only from this helper, so each caller has to check IsSkipped and
  // return before it touches server_ or the table.
  void preparar(const std::string& token) {
    auto python = soap::testing::SpyneServer::interpreter();
    if (!python) GTEST_SKIP() << "python3 with spyne is not installed (Debian package python3-spyne)";
    platform::Settings settings;
    // The server must be running before its URL can go into the settings, and it is given the
    // default namespace that the client will use too.
    server_.emplace(*python, settings.text(platform::setting::kWebServiceNamespace));
    settings.set(platform::setting::kWebServiceEndpoint, server_->url());
    settings.set(platform::setting::kWebServiceToken, token);
    settings.set(platform::setting::kWebServiceConnectTimeoutMs, "30000");
    settings.set(platform::setting::kWebServiceSendTimeoutMs, "30000");
    settings.set(platform::setting::kWebServiceReceiveTimeoutMs, "30000");
    recreate(settings);
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
    executeSql(
        "INSERT INTO SERVICO (CODIGO,SISTEMA,EXECUTAR,ATUALIZAR,MONITORAR,SERVICO,VERSAO) "
        "VALUES (0,'RAVIDUDA','S','S','S','N',2000000)");
  }

  // Optional because the server can be started only once an interpreter has been found.
  std::optional<soap::testing::SpyneServer> server_;
};

TEST_F(ServicoAzureSpyneTest, TheListIsWrittenInItsOrder) {
  preparar("QELUN7362=");
  if (IsSkipped()) return;
  TControllerServico(dm()).buscarSistemasAzure(dm().WebService());
  // The first item echoes the request: code 0 with the name "ECO".
  EXPECT_EQ(column("SELECT CODIGO||'|'||SISTEMA||'|'||SITUACAO FROM SERVICO ORDER BY CODIGO"),
            (std::vector<std::string>{"0|ECO|A", "9|INTEGRADOR SERVICE|A", "12|NOVO SISTEMA|A"}));
}

TEST_F(ServicoAzureSpyneTest, ANilItemWritesNothing) {
  preparar("ITEM-NULO");
  if (IsSkipped()) return;
  try {
    TControllerServico(dm()).buscarSistemasAzure(dm().WebService());
    ADD_FAILURE() << "no error raised";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "O item 2 da listagem de sistemas do serviço web é nulo");
  }
  // The first item also has code 0, so row 0 keeping the name RAVIDUDA shows that the item ahead
  // of the nil one was not written either.
  EXPECT_EQ(column("SELECT CODIGO||'|'||SISTEMA||'|'||SITUACAO FROM SERVICO ORDER BY CODIGO"),
            std::vector<std::string>{"0|RAVIDUDA|I"});
}

}  // namespace
}  // namespace korvo::core
