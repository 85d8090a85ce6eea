/*
 * Sends one request of each kind through the generated-style SOAP interface to a loopback server
 * and has every recorded body judged by xmllint, a parser independent of the client. The server
 * answers any operation with a result named after it, so a call returns normally and the test can
 * look at what was sent. Both tests are skipped where xmllint is absent. The second one shows that
 * the parser really does refuse a bad document, without which the first would prove little.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "soap/servicoweb.h"
#include "tests/soap/outside_programs.h"
#include "tests/soap/soap_test_server.h"

namespace korvo::soap {
namespace {

using testing::CannedAnswer;
using testing::RecordedRequest;
using testing::soapResponse;
using testing::SoapTestServer;
using testing::StrictXmlParser;

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="utf-8"?>)";

// The operation of a request, read from its SOAP action.
std::string operationOf(const RecordedRequest& request) {
  // For an action that ends in /GetDescricao plus a closing quote, the text after the last slash
  // still holds the quote, which is then dropped to leave GetDescricao. An action without a slash
  // is taken whole.
  auto action = request.soapAction;
  auto slash = action.rfind('/');
  auto name = slash == std::string::npos ? action : action.substr(slash + 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  return name;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  // The search resumes one character after each match, so overlapping matches would count too.
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

AzureCor cor(int codigo, const std::string& descricao) {
  AzureCor registro;
  registro.codigo = codigo;
  registro.descricao = descricao;
  return registro;
}

// Every request the client sends must be a well-formed XML document to a
// parser that is not the one that wrote it: one declaration, at the very start.
TEST(RequestWellFormed, AStrictParserAcceptsEveryKindOfRequest) {
  StrictXmlParser strict;
  if (!strict.available()) GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
  SoapTestServer server;
  // "1" reads as every result kind that these operations answer.
  server.answer([](const RecordedRequest& request) {
    // The answer must carry the name of the operation that was called, so it is taken from the
    // request and one handler serves all the cases.
    auto operation = operationOf(request);
    return CannedAnswer{200, soapResponse(operation, "<" + operation + "Result>1</" + operation + "Result>")};
  });
  platform::Settings settings;
  settings.set(platform::setting::kWebServiceNamespace, "http://servicoweb.test");
  auto rio = std::make_shared<platform::soap::HttpRio>();
  // The limits turn a stalled exchange into a failed case instead of a test that hangs.
  rio->setConnectTimeout(std::chrono::seconds(10));
  rio->setReceiveTimeout(std::chrono::seconds(10));
  rio->setSendTimeout(std::chrono::seconds(10));
  auto porta = GetPortaServicoweb(false, server.url(), rio, settings);

  struct Case {
    const char* kind;
    std::function<void(servicowebSoap&)> call;
  };
  // Seven milliseconds need leading zeros in the fraction, which makes this value a stricter
  // sample than a round one.
  const DateTime quando{2026, 2, 28, 23, 59, 58, 7};
  const Case cases[] = {
      {"no parameter", [](servicowebSoap& p) { p.Whois(); }},
      {"text with markup, quotes and accents",
       [](servicowebSoap& p) { p.GetDescricao("<a href=\"x\">&amp; 'ção' ]]> \xE2\x82\xAC</a>"); }},
      {"empty text", [](servicowebSoap& p) { p.GetDescricao(""); }},
      {"numbers", [](servicowebSoap& p) { p.SetFilialMNF("t", "c", -32768, 32767, -1.5e-300); }},
      {"doubles that are not numbers",
       [](servicowebSoap& p) { p.SetFilialMNF("t", "c", 1, 2, std::numeric_limits<double>::infinity()); }},
      {"booleans and arrays in a record",
       [](servicowebSoap& p) {
         AzureFiltroSelecao filtros;
         filtros.pesquisarCor = true;
         // The empty middle item makes the writer handle a missing record between two present
         // ones.
         filtros.listaCor = ArrayOfAzureCor{cor(1, "AZUL"), std::nullopt, cor(2, "VERDE & AMARELO")};
         p.GetDashboardConsultaOnline(filtros);
       }},
      {"dateTime with a value",
       [&](servicowebSoap& p) { p.SetKorvoBackupValidacao("c", 1, 2, "", "C:\\x.FDB", "3.0", "nuvem", quando, 9); }},
      {"dateTime without a value", [](servicowebSoap& p) { p.SetKorvoBackupEnvioZip("c", 1, 2, "o", std::nullopt); }},
      {"dateTime parameters, one without a value",
       [&](servicowebSoap& p) { p.GetVendaConsultaOnLine(AzureFiltroSelecao{}, quando, std::nullopt); }},
      {"nillable dateTime, nil and with a value",
       [&](servicowebSoap& p) {
         AzureDataHoraMalote malote;
         malote.Token = "t";
         // Only this date-time is set, so DataHoraTransmissao supplies the nil half of the case.
         malote.DataHoraRecebimento = quando;
         p.SetDataHoraMalote(malote);
       }},
      {"Base64",
       [](servicowebSoap& p) {
         TByteDynArray bytes;
         // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop
         // would not end. The 256 bytes make 85 groups of three with one left over, so the Base64
         // text also needs padding.
         for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
         p.SetXmlNfe(bytes, "chave");
       }},
      {"empty Base64", [](servicowebSoap& p) { p.SetKorvoMaloteBusinessByte({}); }},
      {"a record",
       [&](servicowebSoap& p) {
         AzureVersaoSistema versao;
         versao.token = "QELUN7362=";
         versao.sistema = 9;
         versao.versao = "20.008.01";
         versao.descricao = "INTEGRADOR <SERVICE>";
         versao.data = quando;
         versao.servicoWindows = "S";
         p.SetVersaoSistema(versao);
       }},
      {"an array of records",
       [&](servicowebSoap& p) {
         ArrayOfAzureSimplesNacional2 lista;
         lista.emplace_back(AzureSimplesNacional{});
         // back() is the item just added, so its fields are filled before the next emplace_back.
         // The second item keeps its defaults and covers a record without texts or date.
         lista.back()->cnpj = "00111222000133";
         lista.back()->dataAtualizacao = quando;
         lista.emplace_back(AzureSimplesNacional{});
         p.SetAzureSimplesNacional(lista);
       }},
      {"the request of the service list refresh",
       [&](servicowebSoap& p) {
         AzureVersaoSistema request;
         request.token = "QELUN7362=";
         request.sistema = 0;
         request.data = quando;
         request.quantidade = 0;
         p.GetListagemSistemas(request);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The server keeps the requests of earlier cases, so the count before the call is needed to
    // show that this call sent exactly one.
    const auto before = server.requests().size();
    ASSERT_NO_THROW(c.call(*porta));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& body = requests.back().body;
    EXPECT_EQ(body.substr(0, kDeclaration.size()), kDeclaration);
    // The prefix check alone would miss a second declaration further on, so the marker is counted
    // over the whole body.
    EXPECT_EQ(occurrences(body, "<?xml"), 1u) << body;
    auto complaint = strict.complaint(body);
    // The streamed message is evaluated only when the expectation fails, and then complaint holds
    // a value, so the dereference is valid.
    EXPECT_FALSE(complaint.has_value()) << *complaint << "\n" << body;
  }
}

// The parser itself refuses what it must, so the test above can fail.
TEST(RequestWellFormed, TheStrictParserRefusesASecondDeclaration) {
  StrictXmlParser strict;
  if (!strict.available()) GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
  const std::string envelope = R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"/>)";
  // The same envelope passes with one declaration, so the refusal below can only come from the
  // repeated one: XML allows a declaration solely at the very start.
  EXPECT_FALSE(strict.complaint(std::string(kDeclaration) + envelope).has_value());
  EXPECT_TRUE(strict.complaint(std::string(kDeclaration) + std::string(kDeclaration) + envelope).has_value());
}

}  // namespace
}  // namespace korvo::soap
