#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "soap/servicoweb.h"
#include "tests/soap/outside_programs.h"

namespace korvo::soap {
namespace {

using testing::SpyneServer;

// Our client against a SOAP 1.1 document/literal server that no one here
// wrote (tests/soap/spyne_servicoweb.py): spyne parses and validates each
// request with its own schema, and answers with its own prefixes ("tns:",
// "soap11env:"), nil items and faults.
class ServicowebSpyneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto python = SpyneServer::interpreter();
    if (!python) {
      GTEST_SKIP() << "python3 with spyne is not installed (Debian package python3-spyne, see "
                      "scripts/install-deps.sh)";
    }
    // The maker's namespace, as the settings give it.
    server_.emplace(*python, settings_.text(platform::setting::kWebServiceNamespace));
    rio_->setConnectTimeout(std::chrono::seconds(30));
    rio_->setSendTimeout(std::chrono::seconds(30));
    rio_->setReceiveTimeout(std::chrono::seconds(30));
    porta_ = GetPortaServicoweb(false, server_->url(), rio_, settings_);
  }

  void TearDown() override {
    if (server_ && HasFailure()) std::cerr << "spyne said:\n" << server_->log() << "\n";
  }

  static AzureVersaoSistema request(const std::string& token) {
    AzureVersaoSistema registro;
    registro.token = token;
    registro.sistema = 0;
    registro.data = DateTime{2026, 12, 15, 14, 30, 0, 5};
    registro.quantidade = 0;
    return registro;
  }

  platform::Settings settings_;
  std::optional<SpyneServer> server_;
  std::shared_ptr<platform::soap::HttpRio> rio_ = std::make_shared<platform::soap::HttpRio>();
  std::unique_ptr<servicowebSoap> porta_;
};

TEST_F(ServicowebSpyneTest, TheRefreshRequestPassesValidationAndTheListIsRead) {
  auto systems = porta_->GetListagemSistemas(request("QELUN7362="));

  ASSERT_EQ(systems.size(), 3u);
  // The first item is the request as spyne read it.
  ASSERT_TRUE(systems[0].has_value());
  const auto& eco = *systems[0];
  EXPECT_EQ(eco.token, "QELUN7362=");
  EXPECT_EQ(eco.sistema, 0);
  EXPECT_EQ(eco.quantidade, 0);
  ASSERT_TRUE(eco.data.has_value());
  EXPECT_EQ(*eco.data, (DateTime{2026, 12, 15, 14, 30, 0, 5}));
  EXPECT_EQ(eco.erro, "");  // spyne saw no descricao: unset texts are not sent
  EXPECT_TRUE(eco.erro.has_value());
  EXPECT_FALSE(eco.versao.has_value());
  ASSERT_TRUE(systems[1].has_value());
  EXPECT_EQ(systems[1]->sistema, 9);
  EXPECT_EQ(systems[1]->descricao, "INTEGRADOR SERVICE");
  EXPECT_EQ(systems[1]->versao, "20.008.01");
  EXPECT_EQ(systems[1]->servicoWindows, "S");
  EXPECT_FALSE(systems[1]->data.has_value());
  ASSERT_TRUE(systems[2].has_value());
  EXPECT_EQ(systems[2]->sistema, 12);
  EXPECT_EQ(systems[2]->descricao, "NOVO SISTEMA");
}

TEST_F(ServicowebSpyneTest, ListAnswersWithNilItemsAndWithoutItems) {
  // The token picks spyne's answer; -1 stands for a nil item.
  struct Case {
    const char* token;
    std::vector<int> systems;
  };
  const Case cases[] = {
      {"VAZIO", {}},
      {"ITEM-NULO", {0, -1, 12}},
      {"OUTRO", {0, 9, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    auto lista = porta_->GetListagemSistemas(request(c.token));
    std::vector<int> lidos;
    for (const auto& item : lista) lidos.push_back(item ? item->sistema : -1);
    EXPECT_EQ(lidos, c.systems);
  }
}

TEST_F(ServicowebSpyneTest, ARecordGoesThereAndComesBack) {
  AzureVersaoSistema versao;
  versao.token = "t";
  versao.sistema = 7;
  versao.versao = "1.2.3";
  versao.descricao = "Ação <&> \"aspas\" 'simples' \xE2\x82\xAC";
  versao.data = DateTime{2026, 2, 3, 4, 5, 6, 789};
  // spyne refuses negative ints of ten digits ("longer than 10 characters"),
  // valid xs:int though they are; a shorter one still shows the sign goes through.
  versao.quantidade = -123456789;

  auto volta = porta_->SetVersaoSistema(versao);

  ASSERT_TRUE(volta.has_value());
  EXPECT_EQ(volta->erro, "lido: 7|1.2.3|2026-02-03 04:05:06.789000");
  EXPECT_EQ(volta->descricao.value_or(""), versao.descricao.value_or(""));
  EXPECT_EQ(volta->quantidade, versao.quantidade);
  EXPECT_EQ(volta->data, versao.data);
  EXPECT_FALSE(volta->servicoWindows.has_value());
}

TEST_F(ServicowebSpyneTest, Base64BytesArriveWhole) {
  TByteDynArray todos;
  for (int b = 0; b < 256; ++b) todos.push_back(static_cast<std::uint8_t>(b));
  std::string todosHex;
  for (int b = 0; b < 256; ++b) {
    constexpr char kHex[] = "0123456789abcdef";
    todosHex += kHex[b >> 4];
    todosHex += kHex[b & 15];
  }
  struct Case {
    const char* name;
    TByteDynArray bytes;
    std::string answer;
  };
  const Case cases[] = {
      {"empty", {}, "chave:0:"},
      {"one byte", {0xff}, "chave:1:ff"},
      {"two bytes", {0x00, 0x80}, "chave:2:0080"},
      {"every byte", todos, "chave:256:" + todosHex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(porta_->SetXmlNfe(c.bytes, "chave"), c.answer);
  }
}

TEST_F(ServicowebSpyneTest, NillableDateTimesAndABooleanResult) {
  const DateTime quando{2026, 1, 2, 3, 4, 5, 0};
  struct Case {
    const char* name;
    std::optional<DateTime> transmissao;
    std::optional<DateTime> recebimento;
    bool ambas;
  };
  const Case cases[] = {
      {"both with a value", quando, quando, true},
      {"one nil", std::nullopt, quando, false},
      {"both nil", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AzureDataHoraMalote malote;
    malote.Token = "t";
    malote.Filial = 1;
    malote.DataHoraTransmissao = c.transmissao;
    malote.DataHoraRecebimento = c.recebimento;
    EXPECT_EQ(porta_->SetDataHoraMalote(malote), c.ambas);
  }
}

TEST_F(ServicowebSpyneTest, ASpyneFaultIsRaisedWithItsText) {
  try {
    porta_->GetDescricao("77");
    ADD_FAILURE() << "no error raised";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Sistema desconhecido: 77");
  }
  // An operation spyne does not know is its fault too, not a broken answer.
  EXPECT_THROW(porta_->Whois(), Error);
}

}  // namespace
}  // namespace korvo::soap
