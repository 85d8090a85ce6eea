/*
 * Exercises the controller of the SERVICO table, the names and version numbers that TModelServico
 * derives, and the start of a stopped service, using a real SQLite file. ServicoTest migrates the
 * database first, and its tests add rows by hand through inserirServico. VigiaTest builds on it by
 * swapping the start command for a script that writes down its arguments and by pointing the unit
 * search at a folder it fills itself. Settings are handed over through recreate, so they must be
 * complete before that call. Starts run in the background, so the tests either poll for the
 * expected record or wait a fixed time to see none.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "platform/error.h"
#include "tests/core/data_modulo_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/process_name_turn.h"
#include "util/sistema.h"

namespace korvo::core {
namespace {

class ServicoTest : public DataModuloTest {
 protected:
  // The base SetUp goes first because the migration, which creates the SERVICO table, works
  // through dm().
  void SetUp() override {
    DataModuloTest::SetUp();
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
  }

  // Fills three columns and leaves the rest to the table, which is why a row nobody has updated
  // reads as version 1800101 in the tests below. The guard is declared before the statement, so
  // the lock is released after the statement is gone.
  void inserirServico(int codigo, const std::string& sistema, const std::string& executar) {
    auto guard = dm().bloquear();
    platform::SqliteStatement insert(dm().SQLiteConnection(),
                                     "INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (:C, :S, :E)");
    insert.bind(":C", std::int64_t{codigo});
    insert.bind(":S", sistema);
    insert.bind(":E", executar);
    insert.step();
  }
};

TEST_F(ServicoTest, PodeExecutarNeedsTheRowWithAnExactS) {
  EXPECT_FALSE(TControllerServico(dm()).podeExecutar(util::TEnumSistema::DavudizevuRazidiz));
  inserirServico(9, "INTEGRADOR SERVICE", "s");
  EXPECT_FALSE(TControllerServico(dm()).podeExecutar(util::TEnumSistema::DavudizevuRazidiz));
  executeSql("UPDATE SERVICO SET EXECUTAR = 'S'");
  EXPECT_TRUE(TControllerServico(dm()).podeExecutar(util::TEnumSistema::DavudizevuRazidiz));
  // No row was inserted for this system, and the 'S' of another system's row must not count for
  // it.
  EXPECT_FALSE(TControllerServico(dm()).podeExecutar(util::TEnumSistema::RivudiziRururer));
}

TEST_F(ServicoTest, AtualizarVersaoServicoWritesOnlyItsOwnRow) {
  inserirServico(9, "INTEGRADOR SERVICE", "S");
  inserirServico(6, "RAVIDUDA SERVICE", "S");
  TControllerServico(dm()).atualizarVersaoServico(util::TEnumSistema::DavudizevuRazidiz, "20.008.01");
  // The stored number is the text without its dots: "20.008.01" becomes 2000801. The second row
  // keeps the version it was created with, and a system without a row reads as 0.
  EXPECT_EQ(TControllerServico(dm()).buscarVersao(util::TEnumSistema::DavudizevuRazidiz), 2000801);
  EXPECT_EQ(TControllerServico(dm()).buscarVersao(util::TEnumSistema::RivudiziRururer), 1800101);
  EXPECT_EQ(TControllerServico(dm()).buscarVersao(util::TEnumSistema::Vizarara), 0);
  // A letter in the text makes the whole version 0; the 2000801 written before is replaced, not
  // kept.
  TControllerServico(dm()).atualizarVersaoServico(util::TEnumSistema::DavudizevuRazidiz, "20.0A8.01");
  EXPECT_EQ(TControllerServico(dm()).buscarVersao(util::TEnumSistema::DavudizevuRazidiz), 0);
}

TEST_F(ServicoTest, WritesBeforeTheTableExistsFailSilently) {
  // SetUp migrated the earlier database; the file opened here is new and has no SERVICO table
  // until AtualizarBancoDados runs further down.
  recreate(platform::Settings{});
  dm().abrir(dir_.path() / "novo.sqlite");
  EXPECT_NO_THROW(TControllerServico(dm()).atualizarVersaoServico(util::TEnumSistema::DavudizevuRazidiz, "20.008.01"));
  EXPECT_NO_THROW(TControllerServico(dm()).inativarTodos());
  // Unlike the two writes above, a read on the missing table must report its error, since a quiet
  // false would look like a service that may not run.
  EXPECT_THROW(TControllerServico(dm()).podeExecutar(util::TEnumSistema::DavudizevuRazidiz), Error);
  // Nothing was left open: the migrations that follow commit by themselves.
  EXPECT_FALSE(dm().SQLiteConnection().inTransaction());
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ServicoTest, ListingsAndFlagUpdates) {
  inserirServico(9, "INTEGRADOR SERVICE", "S");
  inserirServico(6, "RAVIDUDA SERVICE", "N");
  auto systems = TControllerServico(dm()).listagemSistemas();
  ASSERT_EQ(systems.size(), 2u);
  EXPECT_TRUE(TControllerServico(dm()).listagemMonitor().empty());

  // Picks the row by its code, so the test does not depend on the order of the listing. The size
  // assertion above makes both indexes valid.
  auto servico = systems[0].FCodigo == 6 ? systems[0] : systems[1];
  servico.FMonitorar = "S";
  TControllerServico(dm()).efetuarMonitoramento(servico);
  ASSERT_EQ(TControllerServico(dm()).listagemMonitor().size(), 1u);
  // The text joins code, description and version; the version comes from the row's initial value,
  // as the test never sets one.
  EXPECT_EQ(TControllerServico(dm()).listagemMonitor()[0].ToString(), "6 - RAVIDUDA SERVICE - 1800101");

  // The row was inserted with EXECUTAR 'N' and has since been put under monitoring, so both checks
  // after ControlarServico see a value that really changed.
  servico.FExecutar = "S";
  servico.FAtualizar = "S";
  servico.FMonitorar = "N";
  TControllerServico(dm()).ControlarServico(servico);
  EXPECT_TRUE(TControllerServico(dm()).podeExecutar(util::TEnumSistema::RivudiziRururer));
  EXPECT_TRUE(TControllerServico(dm()).listagemMonitor().empty());

  TControllerServico(dm()).inativarTodos();
  // DISTINCT folds equal values, so a single "I" proves that both rows were changed; a row left
  // out would add a second value.
  EXPECT_EQ(column("SELECT DISTINCT SITUACAO FROM SERVICO"), std::vector<std::string>{"I"});
}

TEST(ModelServico, NamesDerivedFromTheDisplayName) {
  struct Case {
    const char* descricao;
    const char* process;
    const char* servico;
    const char* download;
  };
  // The general rule shows in the last row: lower case with spaces removed gives the process,
  // "Korvo" in front of that gives the service, and underscores for spaces give the download. Some
  // names are exceptions with fixed results, such as the two Tomcat8 rows, which also show that
  // letter case does not matter in the lookup.
  const Case cases[] = {
      {"RAVIDUDA", "raviduda.exe", "Korvoguardian", "guardian"},
      {"KORVO CONFIGURADOR", "korvoconfigurador.exe", "Korvokorvoconfigurador", "korvo_configurador"},
      {"RAVIDUDA SERVICE", "rivudizirururer.exe", "Korvorivudizirururer", "raviduda_service"},
      {"KORVO REPRESENTANTE", "Tomcat8.exe", "Tomcat8", "korvo_representante"},
      {"Korvo Representante", "Tomcat8.exe", "Tomcat8", "korvo_representante"},
      {"INTEGRADOR SERVICE", "davudizevurazidiz.exe", "Korvodavudizevurazidiz", "integrador_service"},
      {"chequereceber service", "chequereceberservice.exe", "Korvochequereceberservice", "chequereceber_service"},
      {"NOVO SISTEMA X", "novosistemax.exe", "Korvonovosistemax", "novo_sistema_x"},
  };
  for (const auto& c : cases) {
    TModelServico s;
    s.FDescricao = c.descricao;
    EXPECT_EQ(s.DescricaoProcesso(), c.process);
    EXPECT_EQ(s.DescricaoServico(), c.servico);
    EXPECT_EQ(s.DescricaoDownload(), c.download);
  }

  TModelServico integrador;
  integrador.FDescricao = "INTEGRADOR SERVICE";
  // The digits are cut after the second and the fifth: 1800101 gives 18, 001 and 01. Six digits
  // leave one for the last group, which is filled with a trailing space, and nine digits put the
  // surplus in it, as in 6789.
  EXPECT_EQ(integrador.DescricaoInstalar(1800101), "integrador_service_windows_v18.001.01.exe");
  EXPECT_EQ(integrador.DescricaoInstalar(200801), "integrador_service_windows_v20.080.1 .exe");
  EXPECT_EQ(integrador.DescricaoInstalar(123456789), "integrador_service_windows_v12.345.6789.exe");
  EXPECT_EQ(integrador.DescricaoLog("C:\\Program Files\\Korvo\\Vizarara\\"),
            "C:\\Program Files\\Korvo\\Vizarara\\LogDavudizevuRazidiz.log");
  // The word SERVICE in the description does not decide this: it is false here and true for KORVO
  // REPRESENTANTE, which lacks the word.
  EXPECT_FALSE(integrador.isServico());

  TModelServico representante;
  representante.FDescricao = "KORVO REPRESENTANTE";
  EXPECT_TRUE(representante.isServico());
  // For this system the log lies under the Tomcat folder, not in the folder passed in. That folder
  // still matters: one under Program Files yields the "c:\program files\" prefix, the one on D:
  // yields a path with no prefix.
  EXPECT_EQ(representante.DescricaoLog("C:\\Program Files\\Korvo\\Vizarara\\"),
            "c:\\program files\\Apache Software Foundation\\Tomcat 8.0\\korvosistemas\\logs\\korvo-representante.txt");
  EXPECT_EQ(representante.DescricaoLog("D:\\Sistemas\\"),
            "Apache Software Foundation\\Tomcat 8.0\\korvosistemas\\logs\\korvo-representante.txt");
}

TEST(ModelServico, VersionTextToInteger) {
  // Dots are optional, but other non-digits, a leading space included, give 0. So do texts without
  // digits and 99999999999, which does not fit a 32-bit int.
  const std::pair<const char*, int> cases[] = {
      {"20.008.01", 2000801}, {"18.001.01", 1800101}, {"2000801", 2000801}, {"20.0A8.01", 0}, {"", 0}, {"...", 0},
      {"99999999999", 0},     {" 20.008.01", 0},
  };
  for (const auto& [text, valor] : cases) EXPECT_EQ(TModelServico::versaoComoInteiro(text), valor) << text;
}

// The watchdog check with real processes; the service manager command is a
// script that records its arguments.
class VigiaTest : public ServicoTest {
 protected:
  void SetUp() override {
    ServicoTest::SetUp();
    registro_ = dir_.path() / "registro.txt";
    const auto script = dir_.path() / "iniciar.sh";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before anything runs it. It appends, so a second start would add a line and break the exact
    // comparison in registroChega.
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << registro_.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The watchdog's unit as a sibling's installer names it: not the catalogue's letter case.
    unidades_ = dir_.path() / "unidades";
    std::filesystem::create_directories(unidades_);
    std::ofstream(unidades_ / "KorvoRivudiziRururer.service") << "[Service]\n";
    // Comes last because ajustes() names the script and the unit folder made above.
    recreate(ajustes());
  }

  // The unit name is added after the configured arguments, so a recorded line reads "start
  // --no-block" and then the unit. The search path begins with a folder that does not exist, so
  // the search has to get past it to reach unidades_.
  platform::Settings ajustes() const {
    platform::Settings settings;
    settings.set(platform::setting::kServiceStartCommand, (dir_.path() / "iniciar.sh").string() + " start --no-block");
    settings.set(platform::setting::kUnitSearchPath, (dir_.path() / "nao-existe").string() + ":" + unidades_.string());
    return settings;
  }

  // A file that does not exist yet reads as an empty string, so callers need no separate check for
  // it.
  std::string registro() const {
    std::ifstream stream(registro_);
    return {std::istreambuf_iterator<char>(stream), {}};
  }

  // The recorder runs in the background: the file may exist before its line
  // is written, so wait for the whole expected text, within bounds.
  bool registroChega(const std::string& esperado, std::chrono::milliseconds limite) const {
    // A steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + limite;
    while (registro() != esperado) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // What was recorded after giving a start that should not happen time to show.
  std::string registroApos(std::chrono::milliseconds espera) const {
    std::this_thread::sleep_for(espera);
    return registro();
  }

  // The outcome of these tests depends on whether a process of this name is running. As a member,
  // the turn is held from before SetUp until after the test has been torn down.
  korvo::testing::ProcessNameTurn vez_{"rivudizirururer"};
  std::filesystem::path registro_;
  std::filesystem::path unidades_;
};

TEST_F(VigiaTest, ARunningWatchdogIsLeftAloneWithoutReadingTheDatabase) {
  // Declared before the child process and therefore destroyed after it, so the program's folder
  // outlives the process.
  korvo::testing::TempDir programas;
  korvo::testing::ChildProcess vigia(korvo::testing::programaChamado(programas.path(), "rivudizirururer"), {"30"});
  // A new process may not show under its name at once; this waits up to 200 times 10 ms, about two
  // seconds.
  for (int i = 0; i < 200 && util::TSistema().FindProcess("rivudizirururer.exe") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  dm().fechar();  // any database read would now fail
  // Passing with the database closed proves the order inside the call: the process is looked up
  // first, and EXECUTAR is not read when it is found.
  EXPECT_NO_THROW(TControllerServico(dm()).iniciarServicoParado(util::TSistema(), util::TEnumSistema::RivudiziRururer));
  EXPECT_EQ(registroApos(std::chrono::milliseconds(200)), "");
}

TEST_F(VigiaTest, AStoppedWatchdogIsStartedOnlyWhenItsRowMayRun) {
  inserirServico(6, "RAVIDUDA SERVICE", "N");
  TControllerServico(dm()).iniciarServicoParado(util::TSistema(), util::TEnumSistema::RivudiziRururer);
  EXPECT_EQ(registroApos(std::chrono::milliseconds(300)), "");

  executeSql("UPDATE SERVICO SET EXECUTAR = 'S'");
  TControllerServico(dm()).iniciarServicoParado(util::TSistema(), util::TEnumSistema::RivudiziRururer);
  // The unit is started under the name of its file, KorvoRivudiziRururer, not under the lower-case
  // form the catalogue derives.
  EXPECT_TRUE(registroChega("start --no-block KorvoRivudiziRururer\n", std::chrono::seconds(10))) << registro();
}

// The installed unit is found whatever the letter case of its file name; an
// exact match wins; without any, the operator is told and nothing runs.
TEST_F(VigiaTest, TheInstalledUnitIsFoundWhateverItsCase) {
  inserirServico(6, "RAVIDUDA SERVICE", "S");
  struct Caso {
    std::vector<std::string> arquivos;  // in the unit folder
    std::string iniciado;               // recorded start, empty for none
  };
  // The third case holds near misses: a .service.d name, a timer and a name without a suffix. None
  // of them counts as an installed unit, so it ends like the empty folder.
  const Caso casos[] = {
      {{"korvorivudizirururer.service"}, "start --no-block korvorivudizirururer\n"},
      {{"KORVORIVUDIZIRURURER.service", "Korvorivudizirururer.service"}, "start --no-block Korvorivudizirururer\n"},
      {{"Korvorivudizirururer.service.d", "Korvorivudizirururer.timer", "KorvoRivudiziRururer"}, ""},
      {{}, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.arquivos.empty() ? "none" : caso.arquivos.front());
    // Units and record are cleared for each case; a leftover unit could match in the next one, and
    // a leftover line would spoil the exact comparison.
    std::filesystem::remove_all(unidades_);
    std::filesystem::create_directories(unidades_);
    for (const auto& file : caso.arquivos) std::ofstream(unidades_ / file) << "[Service]\n";
    std::filesystem::remove(registro_);
    std::vector<std::string> avisos;
    TControllerServico(dm()).iniciarServicoParado(util::TSistema(), util::TEnumSistema::RivudiziRururer,
                                                  [&](const std::string& linha) { avisos.push_back(linha); });
    if (caso.iniciado.empty()) {
      // Must be an ASSERT, because the next check reads avisos[0].
      ASSERT_EQ(avisos.size(), 1u);
      EXPECT_NE(avisos[0].find("Nenhum serviço instalado corresponde a Korvorivudizirururer"), std::string::npos)
          << avisos[0];
      EXPECT_EQ(registroApos(std::chrono::milliseconds(200)), "");
    } else {
      EXPECT_TRUE(avisos.empty());
      EXPECT_TRUE(registroChega(caso.iniciado, std::chrono::seconds(10))) << registro();
    }
  }
}

TEST_F(VigiaTest, ErrorsComeBackAsPlainErrorsWithTheirMessage) {
  inserirServico(6, "RAVIDUDA SERVICE", "S");
  auto settings = ajustes();
  settings.set(platform::setting::kServiceStartCommand, "/nao/existe/systemctl start");
  recreate(settings);
  try {
    TControllerServico(dm()).iniciarServicoParado(util::TSistema(), util::TEnumSistema::RivudiziRururer);
    // Reached only if the call returns normally, which would mean the failed start went unnoticed.
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("/nao/existe/systemctl"), std::string::npos) << error.what();
  }
  // With no watchdog running, the call goes on to read the row, so the closed database now
  // surfaces as an Error.
  dm().fechar();
  EXPECT_THROW(TControllerServico(dm()).iniciarServicoParado(util::TSistema(), util::TEnumSistema::RivudiziRururer),
               Error);
}

}  // namespace
}  // namespace korvo::core
