/*
 * Exercises the path, process, file, database and shortcut helpers of TSistema against real files
 * and processes. Pure string rules, such as ProgramPaths and databasePathOf, are checked with
 * tables, while answers that depend on where the program lies come from a probe executable copied
 * into a scratch folder and run there. Tests that end processes start their own children under
 * names made for the purpose, and wait until they are visible before acting. Scratch folders keep
 * the files of one test apart from those of another.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/error.h"
#include "platform/settings.h"
#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "util/caminhos_programa.h"
#include "util/conexao_banco.h"
#include "util/sistema.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the probe
// inherits the environment of the test.
extern char** environ;

namespace korvo::util {
namespace {

namespace fs = std::filesystem;
using korvo::testing::ChildProcess;
using korvo::testing::nomeProprio;
using korvo::testing::TempDir;

// The temporary stream closes at the end of the statement, so the file is complete when this
// returns; existing content is replaced.
void escrever(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

using korvo::testing::fileText;

// Lower-case digits are refused on purpose: the serial number is expected in upper case.
bool hexadecimalMaiusculo8(const std::string& text) {
  return text.size() == 8 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Four decimal numbers joined by ".".
bool quatroNumeros(const std::string& text) {
  int numeros = 0;
  bool digito = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digito = true;
    } else if (c == '.' && digito) {
      ++numeros;
      digito = false;
    } else {
      return false;
    }
  }
  return digito && numeros == 3;
}

TEST(ProgramPaths, TheGeneralFolderIsTheProductFolderWhenTheProgramHasAFolderOfItsOwn) {
  struct Caso {
    const char* executable;
    const char* nome;
    const char* sistema;
    const char* geral;
  };
  // When the executable's folder bears the program's name, compared without case, the general
  // folder is the parent; otherwise it is the executable's own folder. Thus /P/DavudizevuRazidiz/
  // gives /P/, but /opt/xprog/ stays, since xprog merely ends in prog.
  for (const auto& caso : {
           Caso{"/P/DavudizevuRazidiz/DavudizevuRazidiz.exe", "DavudizevuRazidiz", "/P/DavudizevuRazidiz/", "/P/"},
           Caso{"/P/DavudizevuRazidiz.exe", "DavudizevuRazidiz", "/P/", "/P/"},
           Caso{"/opt/korvo/davudizevurazidiz/davudizevurazidiz", "davudizevurazidiz", "/opt/korvo/davudizevurazidiz/",
                "/opt/korvo/"},
           Caso{"/opt/korvo/DAVUDIZEVURAZIDIZ/davudizevurazidiz", "davudizevurazidiz", "/opt/korvo/DAVUDIZEVURAZIDIZ/",
                "/opt/korvo/"},
           // Only a whole folder name counts, and only the executable's own folder.
           Caso{"/opt/xprog/prog", "prog", "/opt/xprog/", "/opt/xprog/"},
           Caso{"/prog/bin/prog", "prog", "/prog/bin/", "/prog/bin/"},
           Caso{"/prog", "prog", "/", "/"},
           // The first occurrence of the extension goes, compared with case.
           Caso{"/P/a.exe.b.exe", "a.b.exe", "/P/", "/P/"},
           Caso{"/P/Prog.EXE", "Prog", "/P/", "/P/"},
       }) {
    const ProgramPaths caminhos(caso.executable);
    EXPECT_EQ(caminhos.systemName(), caso.nome) << caso.executable;
    EXPECT_EQ(caminhos.programFolder(), caso.sistema) << caso.executable;
    EXPECT_EQ(caminhos.generalPath(), caso.geral) << caso.executable;
  }
  // Unlike systemName, the file name keeps its extension.
  EXPECT_EQ(ProgramPaths("/P/x/Prog.exe").programFileName(), "Prog.exe");
}

// Runs a copy of the probe program at `executable` and reads its lines.
std::map<std::string, std::string> sondar(const fs::path& executable, const fs::path& saida) {
  // TSistema reports on the program it runs in, so the layout under test has to hold a real
  // executable; calling it from here would describe the test binary.
  fs::create_directories(executable.parent_path());
  fs::copy_file(KORVO_SONDA_SISTEMA, executable, fs::copy_options::overwrite_existing);
  // The file action opens saida as descriptor 1 in the child, which sends the probe's standard
  // output there. O_TRUNC lets a second run reuse the same file without old lines remaining.
  posix_spawn_file_actions_t acoes;
  ::posix_spawn_file_actions_init(&acoes);
  ::posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string program = executable.string();
  // posix_spawn wants pointers to non-const characters and a null pointer at the end. The strings
  // belong to program, which must outlive the call.
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself instead of setting errno. The file actions are
  // released before the check, so the throw does not leak them.
  const int erro = ::posix_spawn(&pid, program.c_str(), &acoes, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&acoes);
  if (erro != 0) throw std::runtime_error("cannot start the probe");
  // The output is read only after the probe has ended; reading sooner could catch a partial file.
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::map<std::string, std::string> valores;
  std::istringstream linhas(fileText(saida));
  for (std::string linha; std::getline(linhas, linha);) {
    // Splits at the first equals sign, so a value may itself contain one.
    const auto igual = linha.find('=');
    valores[linha.substr(0, igual)] = linha.substr(igual + 1);
  }
  return valores;
}

TEST(TSistema, NamesFoldersAndMarkersOfAProgramInAFolderNamedAfterItself) {
  TempDir dir;
  const auto produto = dir.withSeparator() + "P/";
  fs::create_directories(produto);
  escrever(produto + "acessoteste.dsm", "");  // would be created by hand by a technician
  escrever(produto + "acessodesenvolvimento.dsm", "");
  fs::create_directories(produto + "restauragrid.dsm");  // a folder is no marker

  // The folder and the executable share a name, so the general folder should be produto, one level
  // up, where the markers lie. The output file is kept outside that tree.
  auto valores = sondar(produto + "sondapastas/sondapastas", dir.path() / "saida");
  EXPECT_EQ(valores["GetNomeSistema"], "sondapastas");
  EXPECT_EQ(valores["GetNomeSistemaMaiusculo"], "SONDAPASTAS");
  EXPECT_EQ(valores["GetPathNomeSistema"], "sondapastas");
  EXPECT_EQ(valores["GetPathSistema"], produto + "sondapastas/");
  EXPECT_EQ(valores["GetPathGeral"], produto);
  EXPECT_EQ(valores["GetPathRaviduda"], produto + "KorvoRaviduda/");
  EXPECT_EQ(valores["GetPathChromium"], produto + "Chromium/");
  EXPECT_EQ(valores["GetPathMapaImagem"], produto + "sondapastas/Mapa/");
  EXPECT_EQ(valores["SetorDesenvolvimento"], "1");
  EXPECT_EQ(valores["TituloOnlineLocalHost"], "0");
  EXPECT_EQ(valores["GetRestauraGrid"], "0");
  EXPECT_EQ(valores["GetVerificaSetorTeste(1)"], "0");  // user "1" never gets the test behaviour
  EXPECT_EQ(valores["GetVerificaSetorTeste(2)"], "1");

  // The same program straight in the product folder: both folders are the product folder.
  valores = sondar(produto + "sondapastas.bin", dir.path() / "saida");
  // The extension taken off is the one the file has, here .bin, and not just .exe.
  EXPECT_EQ(valores["GetNomeSistema"], "sondapastas");
  EXPECT_EQ(valores["GetPathSistema"], produto);
  EXPECT_EQ(valores["GetPathGeral"], produto);
  EXPECT_EQ(valores["GetVerificaSetorTeste(2)"], "1");
}

TEST(IsServidorBanco, TakesThePathAfterALocalHostAndPort) {
  const std::vector<std::string> addresses{"192.168.0.10", "10.0.0.1", "10.0.0.12"};
  struct Caso {
    const char* conexao;
    const char* caminho;
  };
  // A known host, with or without a port, is stripped and the rest is the path. An unknown host
  // with a port gives an empty path, but without one the text comes back whole, as a plain path
  // does. A known host with nothing after it gives an empty path.
  for (const auto& caso : {
           Caso{"LOCALHOST/3050:C:\\DADOS\\LOJA.FDB", "C:\\DADOS\\LOJA.FDB"},
           Caso{"LOCALHOST:C:\\DADOS\\LOJA.FDB", "C:\\DADOS\\LOJA.FDB"},
           Caso{"localhost:C:\\DADOS\\LOJA.FDB", "localhost:C:\\DADOS\\LOJA.FDB"},  // host case matters
           Caso{"localhost/3050:C:\\DADOS\\LOJA.FDB", ""},
           Caso{"OUTRO/3050:C:\\X.FDB", ""},
           Caso{"OUTRO:/dados/x.fdb", "OUTRO:/dados/x.fdb"},
           Caso{"192.168.0.10/3051:/dados/loja.fdb", "/dados/loja.fdb"},
           Caso{"192.168.0.10:/dados/loja.fdb", "/dados/loja.fdb"},
           Caso{"10.0.0.12:/x.fdb", "/x.fdb"},  // the longest address that fits
           Caso{"10.0.0.1:/x.fdb", "/x.fdb"},
           Caso{"/dados/loja.fdb", "/dados/loja.fdb"},
           Caso{"LOCALHOST/3050", ""},
           Caso{"LOCALHOST", ""},
           Caso{"", ""},
       }) {
    EXPECT_EQ(databasePathOf(caso.conexao, addresses), caso.caminho) << caso.conexao;
  }
}

TEST(IsServidorBanco, IsTrueWhenTheNamedFileIsOnThisMachine) {
  TempDir dir;
  const auto banco = dir.withSeparator() + "LOJA.FDB";
  // An empty file is enough: the answer depends on the file being there, not on it being a valid
  // database.
  escrever(banco, "");
  const TSistema sistema;
  for (const auto& conexao :
       {"LOCALHOST/3050:" + banco, "LOCALHOST:" + banco, "127.0.0.1/3050:" + banco, "127.0.0.1:" + banco, banco}) {
    EXPECT_TRUE(sistema.IsServidorBanco(conexao)) << conexao;
  }
  // These fail for different reasons: lower-case localhost is not stripped, so the whole text
  // names no file; OUTRO with a port yields no path; the .x file does not exist; and the last path
  // is a folder, which does not count.
  for (const auto& conexao : {"localhost:" + banco, "OUTRO/3050:" + banco, "LOCALHOST/3050:" + banco + ".x",
                              "LOCALHOST:" + dir.withSeparator()}) {
    EXPECT_FALSE(sistema.IsServidorBanco(conexao)) << conexao;
  }
}

// A freshly spawned child shows its own program in /proc only after its exec.
void esperarPrograma(const std::string& nome, std::uint32_t pid) {
  // Gives the child up to about five seconds (500 tries, 10 ms apart). The lookup is repeated in
  // the assertion, so running out of tries is reported as a failure.
  for (int tentativa = 0; tentativa < 500 && TSistema().FindProcess(nome) != pid; ++tentativa) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(TSistema().FindProcess(nome), pid) << nome;
}

TEST(KillProcess, EndsOnlyTheProcessesOfThatProgram) {
  TempDir dir;
  const auto nome = nomeProprio("mata");
  const auto program = korvo::testing::programaChamado(dir.path(), nome);
  ChildProcess filho(program, {"30"});
  esperarPrograma(nome, static_cast<std::uint32_t>(filho.pid()));

  const TSistema sistema;
  // A longer name must not match the running child, so matching is on the whole name.
  EXPECT_FALSE(sistema.KillProcess(nome + "x"));
  EXPECT_FALSE(sistema.KillProcess("/outra/pasta/" + nome));  // a path compares the whole path
  // The WindowHandle type selects a separate overload, which is expected to end nothing and return
  // false.
  EXPECT_FALSE(sistema.KillProcess(TSistema::WindowHandle{42}));
  // Confirms that none of the three refused calls touched the child.
  EXPECT_EQ(sistema.FindProcess(nome), static_cast<std::uint32_t>(filho.pid()));

  EXPECT_TRUE(sistema.KillProcess(nome + ".EXE"));
  EXPECT_TRUE(filho.killedBySigkill());
  EXPECT_FALSE(sistema.KillProcess(nome));  // nothing left to end

  // The first child is gone, so a second one is needed to show that the full path of the program
  // works as well as its name.
  ChildProcess outro(program, {"30"});
  esperarPrograma(nome, static_cast<std::uint32_t>(outro.pid()));
  EXPECT_TRUE(sistema.KillProcess(program.string()));
  EXPECT_TRUE(outro.killedBySigkill());
}

TEST(TSistema, FileSizeOfVisibleRegularFilesOnly) {
  TempDir dir;
  escrever(dir.path() / "cinco.txt", "12345");
  escrever(dir.path() / ".oculto", "12345");
  // The link is followed: the result is the 5 bytes of its target, not the size of the link
  // itself.
  fs::create_symlink(dir.path() / "cinco.txt", dir.path() / "elo");
  fs::create_directory(dir.path() / "pasta");
  EXPECT_EQ(TSistema::GetFileSize((dir.path() / "cinco.txt").string()), 5);
  EXPECT_EQ(TSistema::GetFileSize((dir.path() / "elo").string()), 5);
  // A leading dot hides a file, and hidden files, folders and absent paths share the answer -1,
  // which cannot be confused with the size 0 of an empty file.
  EXPECT_EQ(TSistema::GetFileSize((dir.path() / ".oculto").string()), -1);
  EXPECT_EQ(TSistema::GetFileSize((dir.path() / "pasta").string()), -1);
  EXPECT_EQ(TSistema::GetFileSize((dir.path() / "ausente").string()), -1);
}

TEST(TSistema, SerialNumIsEightUpperCaseHexDigitsOfTheFileSystem) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  const auto serial = TSistema::SerialNum(dir.path().string());
  EXPECT_TRUE(hexadecimalMaiusculo8(serial)) << serial;
  // The subfolder lies on the same file system and must give the same number, so the value cannot
  // depend on the path.
  EXPECT_EQ(TSistema::SerialNum((dir.path() / "sub").string()), serial);
  // An empty path still yields a serial number, whereas a path that does not exist yields an empty
  // string.
  EXPECT_TRUE(hexadecimalMaiusculo8(TSistema::SerialNum("")));
  EXPECT_EQ(TSistema::SerialNum((dir.path() / "ausente").string()), "");
}

TEST(TSistema, PathsVersionAndWindowsFolder) {
  // Only the backslashes change; slashes already present and the trailing separator stay.
  EXPECT_EQ(TSistema::GetFormatPath("C:\\P\\Korvo/x\\"), "C:/P/Korvo/x/");
  EXPECT_EQ(TSistema::GetFormatPath(""), "");
  EXPECT_EQ(TSistema().GetExtractWindowsDir(), "");
  const auto versao = TSistema::GetVersaoArq();
  EXPECT_TRUE(quatroNumeros(versao)) << versao;
  // The build supplies the project version as a prefix, so the check holds even when that version
  // has fewer than four numbers.
  EXPECT_TRUE(versao.starts_with(KORVO_VERSAO_PROJETO)) << versao;
}

TEST(TSistema, SenhaSYSDBAFollowsAutenticaSYSDBA) {
  TSistema sistema;
  platform::Settings settings;
  // Two different values make it visible which setting was read.
  settings.set(platform::setting::kErpAdminPassword, "padrao");
  settings.set(platform::setting::kErpAlternativeAdminPassword, "alternativa");
  EXPECT_FALSE(sistema.AutenticaSYSDBA());
  EXPECT_EQ(sistema.SenhaSYSDBA(settings), "padrao");
  sistema.AutenticaSYSDBA(true);
  EXPECT_EQ(sistema.SenhaSYSDBA(settings), "alternativa");
  // Without an argument the password comes from default settings, so it is compared with a fresh
  // Settings object rather than with the values set above.
  EXPECT_EQ(sistema.SenhaSYSDBA(), platform::Settings().text(platform::setting::kErpAlternativeAdminPassword));
  sistema.AutenticaSYSDBA(false);
  EXPECT_EQ(sistema.SenhaSYSDBA(), platform::Settings().text(platform::setting::kErpAdminPassword));
}

TEST(TSistema, CriarAtalhoWritesALauncherOnTheUsersDesktop) {
  TempDir dir;
  // HOME at the scratch folder, put back afterwards.
  const korvo::testing::ScopedEnvironmentVariable home("HOME", dir.path().string());
  ::unsetenv("XDG_CONFIG_HOME");
  // The shortcut is expected in Desktop under the replaced HOME, so the real desktop of whoever
  // runs the test is left alone.
  fs::create_directories(dir.path() / "Desktop");
  const TSistema sistema;

  // The parameter string is split like a command line: -m "dia 1" becomes the two arguments -m and
  // dia 1, and the Exec line quotes each again so that the space survives.
  sistema.CriarAtalho("/opt/korvo/KorvoBackup.exe", "-m \"dia 1\"", "/opt/korvo", "Korvo Backup", "ignorada");
  const auto atalho = dir.path() / "Desktop" / "Korvo Backup.desktop";
  ASSERT_TRUE(fs::exists(atalho));
  EXPECT_NE(fs::status(atalho).permissions() & fs::perms::owner_exec, fs::perms::none);
  const auto text = fileText(atalho);
  EXPECT_NE(text.find("Name=Korvo Backup\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=\"/opt/korvo/KorvoBackup.exe\" \"-m\" \"dia 1\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=/opt/korvo\n"), std::string::npos) << text;

  // A name is a file name on the desktop, not a path. The second call would resolve to the
  // launcher just written, yet it must throw because of its form.
  EXPECT_THROW(sistema.CriarAtalho("/bin/true", "", "", "../fora", ""), Error);
  EXPECT_THROW(sistema.ApagarAtalho("../Desktop/Korvo Backup"), Error);
  // Deleting a shortcut that does not exist is silent and leaves the others in place.
  sistema.ApagarAtalho("Outro");
  EXPECT_TRUE(fs::exists(atalho));
  sistema.ApagarAtalho("Korvo Backup");
  EXPECT_FALSE(fs::exists(atalho));
}

}  // namespace
}  // namespace korvo::util
