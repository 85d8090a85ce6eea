/*
 * Drives the servicoweb SOAP client over real HTTP against a loopback server and checks both
 * directions: the headers, element names and value formats it sends, and how it turns answers,
 * faults and failed connections into values or an Error. A typical test scripts the server, calls
 * an operation through the port and then inspects the recorded request. The script must be in
 * place before the call, because the server answers 404 while it has no responder. The plain TEST
 * cases at the end need no server and look only at how a port is configured and at its operation
 * list.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/error.h"
#include "soap/servicoweb.h"
#include "tests/soap/soap_test_server.h"

namespace korvo::soap {
namespace {

using testing::CannedAnswer;
using testing::RecordedRequest;
using testing::soapFault;
using testing::soapResponse;
using testing::SoapTestServer;

// Equals the default namespace of soapResponse, so requests and canned answers name the same
// service. The SOAPAction expectations spell the same address out as literals and have to change
// with it.
constexpr const char* kNamespace = "http://servicoweb.test";

// The names of the child elements of `node`, in order.
std::vector<std::string> childNames(const pugi::xml_node& node) {
  // Only element nodes count, so text between elements does not disturb the comparison. Repeated
  // names are kept, which lets a test count the items of a list.
  std::vector<std::string> names;
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) names.emplace_back(child.name());
  }
  return names;
}

// The operation element of a recorded request body.
class SentEnvelope {
 public:
  explicit SentEnvelope(const std::string& body) {
    // load_string parses its own copy of the text, so `body` may be a temporary. A failed check
    // here does not stop the test: pugixml then hands out null nodes with empty names, and the
    // later comparisons fail instead of crashing.
    EXPECT_TRUE(document_.load_string(body.c_str())) << body;
    auto envelope = document_.document_element();
    EXPECT_STREQ(envelope.name(), "soap:Envelope");
    // pugixml does not resolve namespaces; the prefix is part of the name, so the client has to
    // write exactly "soap:".
    operation_ = envelope.child("soap:Body").first_child();
  }
  pugi::xml_node operation() const { return operation_; }

 private:
  // Owns the tree that operation_ and the nodes reached from it point into. They are valid only
  // while this object lives, so tests keep it in a named local.
  pugi::xml_document document_;
  pugi::xml_node operation_;
};

// Gives each test its own server, settings, transport and port, so recorded requests and changed
// timeouts do not carry over to the next test.
class ServicowebTest : public ::testing::Test {
 protected:
  ServicowebTest() {
    // The settings come before the port is made, since GetPortaServicoweb gives the transport its
    // address at that moment. A test that changes an address later has to make a new port.
    settings_.set(platform::setting::kWebServiceEndpoint, server_.url());
    settings_.set(platform::setting::kWebServiceNamespace, kNamespace);
    rio_->setConnectTimeout(std::chrono::seconds(10));
    rio_->setSendTimeout(std::chrono::seconds(10));
    rio_->setReceiveTimeout(std::chrono::seconds(10));
    porta_ = GetPortaServicoweb(false, "", rio_, settings_);
  }

  // For tests that make a single call. A wrong count is reported with EXPECT because ASSERT cannot
  // be used in a function that returns a value; an empty record then stands in, as front() on an
  // empty vector is undefined.
  RecordedRequest onlyRequest() {
    auto requests = server_.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests.front();
  }

  // Declared first and so destroyed last: the port and the transport are gone before the server
  // thread is joined.
  SoapTestServer server_;
  platform::Settings settings_;
  // Shared with porta_, so a test can still change the timeouts after the port has been built.
  std::shared_ptr<platform::soap::HttpRio> rio_ = std::make_shared<platform::soap::HttpRio>();
  std::unique_ptr<servicowebSoap> porta_;
};

// Follows one call both ways. The request record must yield just the four fields assigned below,
// zeros included, while texts left unset produce no element.
TEST_F(ServicowebTest, GetListagemSistemasSendsTheRequestRecordAndReadsTheList) {
  server_.answerWith(soapResponse("GetListagemSistemas",
                                  "<GetListagemSistemasResult>"
                                  "<AzureVersaoSistema><token /><sistema>9</sistema><versao>20.008.01</versao>"
                                  "<descricao>INTEGRADOR SERVICE</descricao><data>2026-12-15T10:20:30.25-03:00</data>"
                                  "<quantidade>2</quantidade><servicoWindows>S</servicoWindows></AzureVersaoSistema>"
                                  "<AzureVersaoSistema><sistema>4</sistema><descricao>VIZARARA</descricao>"
                                  "<data xsi:nil=\"true\" /></AzureVersaoSistema>"
                                  "</GetListagemSistemasResult>"));
  AzureVersaoSistema versionQuery;
  versionQuery.token = "QELUN7362=";
  versionQuery.sistema = 0;
  // The last field is milliseconds: 5 must be sent as ".005", padded to three digits.
  versionQuery.data = DateTime{2026, 12, 15, 14, 30, 0, 5};
  versionQuery.quantidade = 0;

  auto systems = porta_->GetListagemSistemas(versionQuery);

  auto request = onlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/servicoweb.asmx");
  // The quotes belong to the header value; inside them stand the namespace, a slash and the
  // operation name.
  EXPECT_EQ(request.soapAction, "\"http://servicoweb.test/GetListagemSistemas\"");
  EXPECT_EQ(request.contentType, "text/xml; charset=utf-8");
  SentEnvelope sent(request.body);
  EXPECT_STREQ(sent.operation().name(), "GetListagemSistemas");
  EXPECT_STREQ(sent.operation().attribute("xmlns").value(), kNamespace);
  auto parametro = sent.operation().child("parametro");
  EXPECT_EQ(childNames(sent.operation()), std::vector<std::string>{"parametro"});
  EXPECT_EQ(childNames(parametro), (std::vector<std::string>{"token", "sistema", "data", "quantidade"}));
  EXPECT_STREQ(parametro.child_value("token"), "QELUN7362=");
  EXPECT_STREQ(parametro.child_value("sistema"), "0");
  EXPECT_STREQ(parametro.child_value("data"), "2026-12-15T14:30:00.005");
  EXPECT_STREQ(parametro.child_value("quantidade"), "0");

  // Fatal on purpose, since the next lines index into the list and dereference its items.
  ASSERT_EQ(systems.size(), 2u);
  const auto& integrador = *systems[0];
  EXPECT_EQ(integrador.sistema, 9);
  EXPECT_EQ(integrador.descricao, "INTEGRADOR SERVICE");
  EXPECT_EQ(integrador.servicoWindows, "S");
  EXPECT_TRUE(integrador.servicoWindows.has_value());
  EXPECT_TRUE(integrador.token.has_value());  // present, though empty
  EXPECT_EQ(integrador.token, "");
  EXPECT_EQ(integrador.erro.value_or(""), "");
  EXPECT_FALSE(integrador.erro.has_value());
  EXPECT_EQ(integrador.quantidade, 2);
  ASSERT_TRUE(integrador.data.has_value());
  // The fraction ".25" means 250 milliseconds, not 25. The "-03:00" offset is dropped without
  // converting, so the hour stays 10 and does not become 13.
  EXPECT_EQ(*integrador.data, (DateTime{2026, 12, 15, 10, 20, 30, 250}));
  const auto& vizarara = *systems[1];
  EXPECT_EQ(vizarara.sistema, 4);
  // This item covers the gaps: a nil date and a missing text are both unset, whereas a missing
  // quantidade reads as 0.
  EXPECT_FALSE(vizarara.data.has_value());
  EXPECT_FALSE(vizarara.servicoWindows.has_value());
  EXPECT_EQ(vizarara.quantidade, 0);
}

// An empty result element, a nil one and one holding only blanks all have to give a list without
// items, not an error.
TEST_F(ServicowebTest, AnAbsentOrEmptyListIsAnEmptyArray) {
  for (const std::string inner : {"", "<GetListagemSistemasResult />", "<GetListagemSistemasResult xsi:nil=\"true\" />",
                                  "<GetListagemSistemasResult>  </GetListagemSistemasResult>"}) {
    SCOPED_TRACE(inner);
    server_.answerWith(soapResponse("GetListagemSistemas", inner));
    AzureVersaoSistema request;
    EXPECT_TRUE(porta_->GetListagemSistemas(request).empty());
  }
}

TEST_F(ServicowebTest, FaultsStatusesAndBrokenAnswersRaiseErrors) {
  // `message` is a fragment that must occur in the text of the Error, not the whole text.
  struct Case {
    const char* name;
    CannedAnswer answer;
    const char* message;
  };
  // A fault's own text has to surface whatever the status, so 503 with a fault gives "Manutenção".
  // Without a fault the message names the status, and a 500 is an error even around a well-formed
  // envelope. With status 200 the answer must still be an envelope, hold the response element of
  // the called operation and carry readable numbers; "nove" in sistema raises an error that names
  // the field.
  const Case cases[] = {
      {"fault", {500, soapFault("Token inválido")}, "Token inválido"},
      {"fault with status 200", {200, soapFault("Sistema fora do ar")}, "Sistema fora do ar"},
      {"status 500 without fault", {500, "Internal error"}, "status HTTP 500"},
      {"status 503 with fault", {503, soapFault("Manutenção")}, "Manutenção"},
      {"status 500, envelope without fault", {500, soapResponse("GetListagemSistemas", "")}, "status HTTP 500"},
      {"status 404", {404, "Not found"}, "status HTTP 404"},
      {"not SOAP", {200, "<html><body>oi</body></html>"}, "não é um envelope SOAP"},
      {"wrong response element", {200, soapResponse("Whois", "")}, "GetListagemSistemasResponse"},
      {"bad number",
       {200, soapResponse("GetListagemSistemas",
                          "<GetListagemSistemasResult><AzureVersaoSistema><sistema>nove</sistema>"
                          "</AzureVersaoSistema></GetListagemSistemasResult>")},
       "sistema"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server thread runs this while the call below waits for its answer, and `c` refers to an
    // array element that outlives that call.
    server_.answer([&c](const RecordedRequest&) { return c.answer; });
    AzureVersaoSistema request;
    // EXPECT_THROW would not give access to the message. ADD_FAILURE does not end the test, so the
    // remaining cases still run.
    try {
      porta_->GetListagemSistemas(request);
      ADD_FAILURE() << "no error raised";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST_F(ServicowebTest, ARefusedConnectionRaisesAnError) {
  unsigned short closedPort;
  {
    // Binding to port 0 makes the system pick a free port. The acceptor closes at the end of this
    // block, which leaves a port number with no listener behind it, and a connect there is
    // refused.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  settings_.set(platform::setting::kWebServiceEndpoint,
                "http://127.0.0.1:" + std::to_string(closedPort) + "/servicoweb.asmx");
  // porta_ already took the server's address, so the changed setting needs a new port.
  auto porta = GetPortaServicoweb(false, "", nullptr, settings_);
  AzureVersaoSistema request;
  EXPECT_THROW(porta->GetListagemSistemas(request), Error);
  EXPECT_THROW(porta->teste(), Error);
}

TEST_F(ServicowebTest, AnAnswerThatNeverComesEndsWithAnError) {
  // The server holds the request until the test lets it go (ten seconds at most).
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
  };
  // Shared ownership, because the server keeps the responder, and with it the gate, after the
  // locals of this test are gone.
  auto gate = std::make_shared<Gate>();
  server_.answer([gate](const RecordedRequest&) {
    std::unique_lock lock(gate->mutex);
    // The predicate covers spurious wakeups and also a gate opened before the wait starts, when
    // the notification would otherwise be missed.
    gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->open; });
    return CannedAnswer{200, soapResponse("Whois", "<WhoisResult>tarde</WhoisResult>")};
  });
  // One second is well below the ten the server may hold the request, so the client gives up
  // first.
  rio_->setConnectTimeout(std::chrono::seconds(1));
  rio_->setSendTimeout(std::chrono::seconds(1));
  rio_->setReceiveTimeout(std::chrono::seconds(1));
  EXPECT_THROW(porta_->Whois(), Error);
  {
    // Opening the gate lets the responder return at once. Otherwise the server's destructor, which
    // joins its thread, would sit out the rest of the ten seconds.
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->changed.notify_all();
}

// Checks that the nine arguments become nine elements in the order of the parameters. A date with
// zero milliseconds is written without a fraction, unlike the ".005" of the list query.
TEST_F(ServicowebTest, SetKorvoBackupValidacaoSendsLocal) {
  server_.answerWith(
      soapResponse("SetKorvoBackupValidacao", "<SetKorvoBackupValidacaoResult>7</SetKorvoBackupValidacaoResult>"));
  auto result = porta_->SetKorvoBackupValidacao("12345678", 1, 2, "", "C:\\dados\\BANCO.FDB", "3.0", "nuvem",
                                                DateTime{2026, 1, 2, 3, 4, 5, 0}, 1024);
  EXPECT_EQ(result, 7);
  auto request = onlyRequest();
  EXPECT_EQ(request.soapAction, "\"http://servicoweb.test/SetKorvoBackupValidacao\"");
  SentEnvelope sent(request.body);
  EXPECT_EQ(childNames(sent.operation()),
            (std::vector<std::string>{"Contrato", "Filial", "Validacao", "Erro", "CaminhoCompletoBanco", "VersaoFB",
                                      "Local", "DataValidacao", "TamanhoBaseDados"}));
  EXPECT_STREQ(sent.operation().child_value("Local"), "nuvem");
  EXPECT_STREQ(sent.operation().child_value("DataValidacao"), "2026-01-02T03:04:05");
  EXPECT_STREQ(sent.operation().child_value("CaminhoCompletoBanco"), "C:\\dados\\BANCO.FDB");
}

TEST_F(ServicowebTest, NfeOperationsSendByteAsBase64) {
  // Includes a zero byte and bytes above 0x7f, which text handling could cut short or change. The
  // nine bytes make three full groups, so the Base64 has twelve characters and no padding: 3C 4E
  // 46 gives "PE5G", 65 2F 3E gives "ZS8+" and 00 FF 80 gives "AP+A".
  const TByteDynArray xml{'<', 'N', 'F', 'e', '/', '>', 0x00, 0xff, 0x80};
  using Operacao = std::function<std::string(servicowebSoap&)>;
  const std::vector<std::pair<std::string, Operacao>> operacoes{
      {"SetXmlNfeCanc", [&](servicowebSoap& p) { return p.SetXmlNfeCanc(xml, "chave"); }},
      {"SetXmlNfeCCE", [&](servicowebSoap& p) { return p.SetXmlNfeCCE(xml, "chave", 3); }},
      {"SetXmlNfeDen", [&](servicowebSoap& p) { return p.SetXmlNfeDen(xml, "chave"); }},
      {"SetXmlNfe", [&](servicowebSoap& p) { return p.SetXmlNfe(xml, "chave"); }},
  };
  for (const auto& [nome, chamar] : operacoes) {
    SCOPED_TRACE(nome);
    // The answer's element names are built from the operation name, so SetXmlNfe expects
    // SetXmlNfeResult inside SetXmlNfeResponse.
    server_.answerWith(soapResponse(nome, "<" + nome + "Result>ok</" + nome + "Result>"));
    EXPECT_EQ(chamar(*porta_), "ok");
    // The server keeps requests from earlier rounds, so the current one is the last; onlyRequest()
    // would fail from the second round on.
    auto requests = server_.requests();
    SentEnvelope sent(requests.back().body);
    EXPECT_EQ(requests.back().soapAction, "\"http://servicoweb.test/" + nome + "\"");
    auto names = childNames(sent.operation());
    // SetXmlNfeCCE takes one more argument than the others, so only the two leading elements they
    // share are compared.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "Byte");
    EXPECT_EQ(names[1], "Chave");
    EXPECT_STREQ(sent.operation().child_value("Byte"), "PE5GZS8+AP+A");
    EXPECT_EQ(decodeBase64(sent.operation().child_value("Byte")), std::string(xml.begin(), xml.end()));
  }
}

TEST_F(ServicowebTest, ResultsByKind) {
  // Bytes come back decoded; an absent text or bytes result is empty; an
  // absent record is none; an absent int or boolean result is an error.
  server_.answerWith(soapResponse("GetXmlNfe", "<GetXmlNfeResult>AAEC</GetXmlNfeResult>"));
  // "AAEC" is the Base64 form of the bytes 00 01 02.
  EXPECT_EQ(porta_->GetXmlNfe("chave"), (TByteDynArray{0, 1, 2}));
  server_.answerWith(soapResponse("GetXmlNfe", ""));
  EXPECT_TRUE(porta_->GetXmlNfe("chave").empty());
  server_.answerWith(soapResponse("Whois", ""));
  EXPECT_EQ(porta_->Whois(), "");
  server_.answerWith(soapResponse("GetHorarioVerao", ""));
  EXPECT_FALSE(porta_->GetHorarioVerao("t").has_value());
  server_.answerWith(soapResponse("GetHorarioVerao",
                                  "<GetHorarioVeraoResult><dataInicial>01/11</dataInicial></GetHorarioVeraoResult>"));
  auto horario = porta_->GetHorarioVerao("t");
  ASSERT_TRUE(horario.has_value());
  EXPECT_EQ(horario->dataInicial, "01/11");
  // A field missing from a record that is present stays unset and does not make the whole record
  // absent.
  EXPECT_FALSE(horario->dataFinal.has_value());
  server_.answerWith(soapResponse("SetDataHoraMalote", "<SetDataHoraMaloteResult>true</SetDataHoraMaloteResult>"));
  EXPECT_TRUE(porta_->SetDataHoraMalote(AzureDataHoraMalote{}));
  server_.answerWith(soapResponse("SetDataHoraMalote", ""));
  EXPECT_THROW(porta_->SetDataHoraMalote(AzureDataHoraMalote{}), Error);
  server_.answerWith(soapResponse("GetServicoFTP", ""));
  EXPECT_THROW(porta_->GetServicoFTP(), Error);
}

// The operation returns nothing, so a response element without a result must pass without an
// error. The list argument becomes one child element per item, named after the item type.
TEST_F(ServicowebTest, SetAzureSimplesNacionalHasNoResultToRead) {
  server_.answerWith(soapResponse("SetAzureSimplesNacional", ""));
  ArrayOfAzureSimplesNacional2 lista;
  lista.emplace_back(AzureSimplesNacional{});
  lista.back()->cnpj = "00111222000133";
  lista.emplace_back(AzureSimplesNacional{});
  EXPECT_NO_THROW(porta_->SetAzureSimplesNacional(lista));
  SentEnvelope sent(onlyRequest().body);
  auto parametro = sent.operation().child("azureSimplesNacional");
  EXPECT_EQ(childNames(parametro), (std::vector<std::string>{"AzureSimplesNacional", "AzureSimplesNacional"}));
  auto primeiro = parametro.first_child();
  EXPECT_EQ(childNames(primeiro),
            (std::vector<std::string>{"empresa", "filial", "codigo", "sistema", "cnpj", "dataAtualizacao"}));
  // The date was never set, yet its element is sent and marked nil; the unset texts of
  // AzureVersaoSistema are left out instead.
  EXPECT_STREQ(primeiro.child("dataAtualizacao").attribute("xsi:nil").value(), "true");
}

TEST_F(ServicowebTest, ArrayResultsUseTheirItemNames) {
  server_.answerWith(soapResponse("GetDispositivoRepresentante",
                                  "<GetDispositivoRepresentanteResult>"
                                  "<DispositivoRepresentante><usuario>3</usuario></DispositivoRepresentante>"
                                  "<Outro><usuario>4</usuario></Outro>"
                                  "<DispositivoRepresentante xsi:nil=\"true\" />"
                                  "</GetDispositivoRepresentanteResult>"));
  auto lista = porta_->GetDispositivoRepresentante("t", "c");
  // Three children give two items: "Outro" is skipped because its name is not the item name, while
  // the nil element still counts.
  ASSERT_EQ(lista.size(), 2u);
  ASSERT_TRUE(lista[0].has_value());
  EXPECT_EQ(lista[0]->usuario, 3);
  EXPECT_FALSE(lista[1].has_value());  // the nil item keeps its place as no object
}

TEST_F(ServicowebTest, TheWsdlBranchPostsToTheAddressTheWsdlNames) {
  // Holds two decoys ahead of the real address: the right port name under another service, and the
  // right service with another port name. Both lead to port 1, so a client that matches only one
  // of the two names does not reach this server.
  const std::string wsdl =
      R"(<?xml version="1.0"?><wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" )"
      R"(xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/">)"
      R"(<wsdl:service name="outro"><wsdl:port name="servicowebSoap"><soap:address location="http://127.0.0.1:1/x"/>)"
      R"(</wsdl:port></wsdl:service><wsdl:service name="servicoweb">)"
      R"(<wsdl:port name="servicowebSoap12"><soap:address location="http://127.0.0.1:1/y"/></wsdl:port>)"
      R"(<wsdl:port name="servicowebSoap"><soap:address location=")" +
      server_.url("/real.asmx") + R"("/></wsdl:port></wsdl:service></wsdl:definitions>)";
  // The answer depends on the method: the WSDL is fetched with GET and operations are posted.
  server_.answer([&](const RecordedRequest& request) {
    if (request.method == "GET") return CannedAnswer{200, wsdl};
    return CannedAnswer{200, soapResponse("Whois", "<WhoisResult>eu</WhoisResult>")};
  });
  settings_.set(platform::setting::kWebServiceWsdl, server_.url("/servicoweb.asmx?WSDL"));
  auto rio = std::make_shared<platform::soap::HttpRio>();
  auto porta = GetPortaServicoweb(true, "", rio, settings_);
  // Checked before the first call: the transport is given its WSDL location, service and port
  // names when the port is made.
  EXPECT_EQ(rio->wsdlLocation(), server_.url("/servicoweb.asmx?WSDL"));
  EXPECT_EQ(rio->service(), "servicoweb");
  EXPECT_EQ(rio->port(), "servicowebSoap");
  EXPECT_EQ(porta->Whois(), "eu");
  EXPECT_EQ(porta->Whois(), "eu");
  auto requests = server_.requests();
  // One GET for the WSDL and one POST for each of the two Whois calls.
  ASSERT_EQ(requests.size(), 3u);  // the WSDL is read once
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/servicoweb.asmx?WSDL");
  // The path differs from the one the WSDL was read from, which shows that the address came from
  // the document.
  EXPECT_EQ(requests[1].target, "/real.asmx");
  EXPECT_EQ(requests[2].target, "/real.asmx");
}

TEST(GetPortaServicoweb, EndpointBranchUsesTheGivenOrTheConfiguredAddress) {
  platform::Settings settings;
  auto rio = std::make_shared<platform::soap::HttpRio>();
  auto porta = GetPortaServicoweb(false, "", rio, settings);
  EXPECT_EQ(rio->url(), settings.text(platform::setting::kWebServiceEndpoint));
  EXPECT_EQ(porta->soapAction("GetListagemSistemas"),
            settings.text(platform::setting::kWebServiceNamespace) + "/GetListagemSistemas");
  // Configures the same transport a second time and replaces its address. The returned port is
  // dropped, but `rio` stays usable because this test shares its ownership.
  GetPortaServicoweb(false, "http://127.0.0.1:9/s.asmx", rio, settings);
  EXPECT_EQ(rio->url(), "http://127.0.0.1:9/s.asmx");
  EXPECT_TRUE(rio->wsdlLocation().empty());
  // Without a transport the port makes its own.
  auto propria = GetPortaServicoweb(false, "", nullptr, settings);
  EXPECT_EQ(propria->rio().url(), settings.text(platform::setting::kWebServiceEndpoint));
}

TEST(GetPortaServicoweb, TheDefaultEndpointReachesNothing) {
  // The built-in addresses sit under the reserved .invalid domain until a site configures them.
  platform::Settings settings;
  for (auto key : {platform::setting::kWebServiceEndpoint, platform::setting::kWebServiceWsdl,
                   platform::setting::kWebServiceNamespace}) {
    EXPECT_NE(settings.text(key).find(".invalid"), std::string::npos) << key;
  }
}

TEST(ServicowebOperacoes, EveryOperationInDeclarationOrder) {
  auto operacoes = servicowebSoap::operacoes();
  // Fatal, because the lines below index into the list. The positions count from zero, so 81 is
  // the 82nd operation; adding, removing or moving one means updating these numbers.
  ASSERT_EQ(operacoes.size(), 96u);
  EXPECT_EQ(operacoes.front(), "GetIP");
  EXPECT_EQ(operacoes[24], "SetKorvoBackupValidacao");
  EXPECT_EQ(operacoes[81], "GetListagemSistemas");
  EXPECT_EQ(operacoes.back(), "Whois");
}

}  // namespace
}  // namespace korvo::soap
