// The service module in this process with a journal of the test's own: every
// line of the log file reaches it, in the file's order, with its priority,
// the published method it belongs to and the serving station.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/data_modulo.h"
#include "platform/base64.h"
#include "platform/journal.h"
#include "platform/percent_encoding.h"
#include "service/service_module.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/datasnap/test_support.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/test_server.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback.h"
#include "tests/support/serving_station.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace korvo::service {
namespace {

using korvo::testing::fileText;
using nlohmann::json;
using platform::JournalEntry;
using platform::JournalPriority;

// The messages of the log file, without their timestamps.
std::vector<std::string> fileMessages(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(stream), {}};
  constexpr std::size_t kStamp = std::string_view("dd/mm/yyyy hh:mm:ss -> ").size();
  std::vector<std::string> messages;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    messages.push_back(text.substr(start + kStamp, end - start - kStamp));
  }
  return messages;
}

class ServicoNoJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto problem = korvo::testing::openTestDatabase(servidorFirebird_, banco_, "journal.fdb")) FAIL() << *problem;

    settings_.set(platform::setting::kRemoteTcpPort, "0");
    settings_.set(platform::setting::kRemoteListenAddress, "127.0.0.1");
    settings_.set(platform::setting::kRegistryRoot, (dir_.path() / "registro").string());
    settings_.set(platform::setting::kErpAdminPassword, servidorFirebird_.options.password);
    // No unit of the watchdog anywhere: its start is a warning.
    settings_.set(platform::setting::kUnitSearchPath, (dir_.path() / "units").string());

    settings_.set(platform::setting::kCloudUser, cloud_.options().user);
    settings_.set(platform::setting::kCloudPassword, cloud_.options().password);

    korvo::testing::writeStoreConfiguration(
        dir_.path(), {servidorFirebird_.host, static_cast<std::uint16_t>(servidorFirebird_.port), banco_->filePath(),
                      cloud_.httpPort()});
  }

  // A cloud password with characters that travel percent-encoded.
  static korvo::testing::CloudTestServer::Options cloudOptions() {
    korvo::testing::CloudTestServer::Options options;
    options.password = "Nuvem Senha/41";
    return options;
  }

  void TearDown() override { banco_.reset(); }

  // Runs the service with a journal of the test's own, makes `calls` on its
  // HTTP port and stops it; what the journal received, all of it (the
  // service is gone before the entries are read).
  std::vector<JournalEntry> journalOf(const std::function<void(std::uint16_t httpPort)>& calls) {
    std::mutex lock;
    std::vector<JournalEntry> entries;
    {
      TKorvoDavudizevuRazidiz servico(settings_, dir_.path().string() + "/", [&](const JournalEntry& entry) {
        std::lock_guard guard(lock);
        entries.push_back(entry);
      });
      servico.start();
      if (servico.server().running()) {
        calls(servico.server().httpPort());
      } else {
        ADD_FAILURE() << "the service started no server";
      }
      servico.stop();
    }
    return entries;
  }

  void call(std::uint16_t porta, const std::string& method, const std::vector<std::string>& args) {
    using namespace platform::datasnap::testing;
    httpCall(porta, "POST", "/datasnap/rest/TIntegrador/%22" + method + "%22/", {{"Authorization", goodCredentials()}},
             json{{"_parameters", args}}.dump());
  }

  korvo::testing::TempDir dir_;
  platform::Settings settings_;
  korvo::testing::CloudTestServer cloud_{cloudOptions()};
  erp_testing::TestServer servidorFirebird_;
  std::optional<erp_testing::ErpDatabase> banco_;
};

// What a line of the file is expected to give the journal.
struct Expected {
  std::string_view messageStart;
  JournalPriority priority;
  std::string_view method;
  std::string_view station;
};

// The file and the journal hold the same lines, each with the fields expected.
void expectJournal(const std::vector<JournalEntry>& entries, const std::filesystem::path& log,
                   const std::vector<Expected>& expected) {
  const auto messages = fileMessages(log);
  ASSERT_EQ(entries.size(), messages.size());
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    EXPECT_EQ(entry.message, messages[i]);
    EXPECT_TRUE(entry.message.starts_with(expected[i].messageStart)) << entry.message;
    EXPECT_EQ(entry.priority, expected[i].priority) << entry.message;
    EXPECT_EQ(entry.method, expected[i].method) << entry.message;
    EXPECT_EQ(entry.station, expected[i].station) << entry.message;
    EXPECT_EQ(entry.identifier, "KorvoDavudizevuRazidiz");
  }
}

TEST_F(ServicoNoJournal, EveryLineGoesWithItsMethodAndTheStationOnceTheServerRuns) {
  const auto entries = journalOf([&](std::uint16_t porta) {
    call(porta, "GetChequeDevolvidoCliente", {"F", "12345678909"});
    call(porta, "SetReceberUpdateGuid", {"nao e objeto"});
  });

  const auto info = JournalPriority::info;
  const std::string_view cheque = "GetChequeDevolvidoCliente";
  const std::string_view loja = "LOJA01/1/1";
  expectJournal(
      entries, dir_.path() / "LogDavudizevuRazidiz.log",
      {
          {"Verifica Execução", info, "", ""},
          {"Inicio WebServiceDodoDodo", info, "", ""},
          {"Servidor --> ", info, "", ""},
          {"DodoDodo --> ", info, "", loja},
          {"Servidor WebServiceDodoDodo --> True", info, "", loja},
          {"TIntegrador --> GetChequeDevolvidoCliente --> Inicio", info, cheque, loja},
          {"Verifica Execução", info, "", loja},
          {"Inicio conexão", info, "", loja},
          {"Conexão DodoDodo --> ", info, "", loja},
          {"DodoDodo conectado --> True", info, "", loja},
          {"TIntegrador --> GetChequeDevolvidoCliente --> RootClass.ToJsonString --> Inicio", info, cheque, loja},
          {"TIntegrador --> GetChequeDevolvidoCliente --> RootClass.ToJsonString --> Fim", info, cheque, loja},
          {"TIntegrador --> GetChequeDevolvidoCliente --> Fim", info, cheque, loja},
          {"Verifica Execução", info, "", loja},
          {"Inicio conexão", info, "", loja},
          {"Conexão DodoDodo --> ", info, "", loja},
          {"DodoDodo conectado --> True", info, "", loja},
          {"Erro --> SetReceberUpdateGuid -->The input value is not a valid Object", JournalPriority::error,
           "SetReceberUpdateGuid", loja},
      });
}

// A cloud server (or a proxy before it) whose error repeats what it was sent:
// the password, as it is, percent-encoded and inside the Basic credentials,
// reaches neither the log file nor the journal.
TEST_F(ServicoNoJournal, ASecretThatAPeerEchoesReachesNeitherTheFileNorTheJournal) {
  const auto& password = cloud_.options().password;
  const auto basic = encodeBase64(cloud_.options().user + ":" + password);
  const auto percent = platform::percentEncode(password);
  cloud_.script("FindDocumentSaldoCrediarioCliente",
                korvo::testing::CloudScript::error("login failed for " + cloud_.options().user + "/" + password +
                                                   "; Authorization: Basic " + basic + "; p=" + percent));
  const auto entries = journalOf([&](std::uint16_t porta) {
    call(porta, "GetSaldoCrediarioCliente", {"F", "12345678909", "1"});
  });
  ASSERT_EQ(cloud_.callsOf("FindDocumentSaldoCrediarioCliente").size(), 1u);
  const auto file = fileText(dir_.path() / "LogDavudizevuRazidiz.log");
  EXPECT_NE(file.find("login failed for nuvem/********; Authorization: Basic ********; p=********"), std::string::npos)
      << file;
  for (const auto& form : {password, basic, percent}) {
    EXPECT_EQ(file.find(form), std::string::npos) << form;
    for (const auto& entry : entries) EXPECT_EQ(entry.message.find(form), std::string::npos) << entry.message;
  }
}

// Refused logins are the operator's business: the journal hears of them with
// the caller's address; the product's log file keeps its lines as they were.
TEST_F(ServicoNoJournal, ARefusedLoginReachesTheJournalWithItsAddressAndNeverTheFile) {
  using namespace platform::datasnap::testing;
  const auto entries = journalOf([&](std::uint16_t porta) {
    HttpClientFrom guesser(porta, "127.0.0.9");
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(guesser.get("/datasnap/rest/TIntegrador/korvo/", {{"Authorization", basic("korvo", "guess")}}).status,
                401u);
    }
  });
  std::vector<std::string> reports;
  for (const auto& entry : entries) {
    if (entry.message.find("127.0.0.9") == std::string::npos) continue;
    reports.push_back(entry.message);
    EXPECT_EQ(entry.priority, JournalPriority::warning);
    EXPECT_EQ(entry.method, "");
  }
  ASSERT_EQ(reports.size(), 6u);
  EXPECT_EQ(reports[0], "Remote login from 127.0.0.9 refused: wrong user or password (1 of 5 within 60 s)");
  EXPECT_TRUE(reports[4].starts_with("Remote logins from 127.0.0.9 refused unchecked for 10 s")) << reports[4];
  EXPECT_EQ(fileText(dir_.path() / "LogDavudizevuRazidiz.log").find("Remote login"), std::string::npos);
}

// A station whose server cannot start leaves no station to name: its error
// is an error, and a start without a server a warning.
TEST_F(ServicoNoJournal, AStartWithoutAServerIsAnErrorAndAWarning) {
  korvo::testing::Socket ocupado;
  auto address = korvo::testing::loopback(0);
  ASSERT_EQ(::bind(ocupado.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(ocupado.fd, 1), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(ocupado.fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  settings_.set(platform::setting::kRemoteTcpPort, std::to_string(ntohs(address.sin_port)));

  std::vector<JournalEntry> entries;
  {
    TKorvoDavudizevuRazidiz servico(settings_, dir_.path().string() + "/",
                                    [&entries](const JournalEntry& entry) { entries.push_back(entry); });
    servico.start();
    ASSERT_FALSE(servico.server().running());
  }

  const auto info = JournalPriority::info;
  expectJournal(entries, dir_.path() / "LogDavudizevuRazidiz.log",
                {
                    {"Verifica Execução", info, "", ""},
                    {"Inicio WebServiceDodoDodo", info, "", ""},
                    {"Servidor --> ", info, "", ""},
                    {"", JournalPriority::error, "", ""},  // the bare message of the bind
                    {"Servidor WebServiceDodoDodo --> False", JournalPriority::warning, "", ""},
                });
}

}  // namespace
}  // namespace korvo::service
