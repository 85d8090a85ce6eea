/*
 * Checks the data module against real SQLite files in a temporary directory: opening and refusing
 * files, the mode bits a file ends up with, how query values read back, and how gravar groups
 * statements into one transaction. The fixture has already opened raviduda.sqlite before a test
 * body starts, so tests that need another file or other settings close or recreate the module
 * first, or open the next file over it. Table contents are read back through the shared
 * connection, while file modes and raw bytes are read from the file system.
 */
#include "core/data_modulo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/error.h"
#include "tests/core/data_modulo_fixture.h"
#include "tests/support/file_text.h"

namespace korvo::core {
namespace {

using korvo::testing::fileText;

TEST_F(DataModuloTest, OpensBesideTheGivenDirectoryInWriteAheadMode) {
  dm().abrirAoLado(dir_.path());
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "raviduda.sqlite"));
  EXPECT_EQ(column("PRAGMA journal_mode;"), std::vector<std::string>{"wal"});
}

TEST_F(DataModuloTest, RefusesACorruptFileAndLeavesItUntouched) {
  dm().fechar();
  const auto lixo = dir_.path() / "corrompido.sqlite";
  // 4096 bytes of Z carry no SQLite header, so the file is rejected once its first page is read.
  // The content must not be empty: SQLite takes a zero-length file for a new database.
  const std::string bytes(4096, '\x5a');
  std::ofstream(lixo, std::ios::binary) << bytes;
  try {
    dm().abrir(lixo);
    // ADD_FAILURE records the failure without leaving the test, so the checks after the catch
    // still run.
    ADD_FAILURE() << "a corrupt file was opened";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("file is not a database"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(lixo.string()), std::string::npos);
  }
  // Identical bytes show that nothing was written during the attempt, not even a journal mode
  // change.
  EXPECT_EQ(fileText(lixo), bytes);
  EXPECT_FALSE(dm().conectado());
}

// Returns the permission bits with setuid, setgid and sticky, or 0 when stat fails. A missing file
// therefore fails the comparison, as no case expects 0.
unsigned modo(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777u;
}

// A new database file gets the configured mode whatever the umask; an
// existing one, empty or not, keeps the mode its owner gave it.
TEST_F(DataModuloTest, ANewFileGetsTheConfiguredModeAndAnExistingFileKeepsItsOwn) {
  struct Caso {
    const char* setting;
    std::optional<unsigned> modoAntes;  // an empty file already there, with this mode
    unsigned esperado;
  };
  const Caso casos[] = {
      {"0600", std::nullopt, 0600}, {"0640", std::nullopt, 0640}, {"0660", std::nullopt, 0660},
      {"0600", 0644u, 0644},        {"0660", 0604u, 0604},
  };
  // A umask of 022 would turn 0660 into 0640, so the 0660 case passes only if the mode does not
  // depend on it. The umask belongs to the whole process, hence the restore after the loop.
  const auto antigo = ::umask(022);
  int numero = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.setting) + " #" + std::to_string(numero));
    const auto file = dir_.path() / ("modo" + std::to_string(numero++) + ".sqlite");
    if (caso.modoAntes) {
      std::ofstream{file};
      std::filesystem::permissions(file, static_cast<std::filesystem::perms>(*caso.modoAntes));
    }
    platform::Settings settings;
    settings.set(platform::setting::kDatabaseFileMode, caso.setting);
    // The module takes its settings at construction, so each case needs a new one before its file
    // is opened.
    recreate(settings);
    dm().abrir(file);
    // The write brings the -wal file into being. Its mode has to be checked before fechar, because
    // SQLite removes that file when the last connection closes normally.
    executeSql("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
    EXPECT_EQ(modo(file), caso.esperado);
    // SQLite gives its journal files the database's own mode.
    EXPECT_EQ(modo(file.string() + "-wal"), caso.esperado);
    dm().fechar();
    EXPECT_EQ(modo(file), caso.esperado);
  }
  ::umask(antigo);
}

TEST_F(DataModuloTest, AMissingDirectoryIsAClearError) {
  EXPECT_THROW(dm().abrir(dir_.path() / "nao-existe" / "raviduda.sqlite"), Error);
  // The fixture's database was open before the failed call, yet no query is handed out: a failed
  // open does not fall back to the earlier file.
  EXPECT_THROW(dm().QryDAO(), Error);
}

TEST_F(DataModuloTest, TextsTravelAsBytesAndEmptyResultsReadAsBlankAndZero) {
  auto guard = dm().bloquear();
  auto& query = dm().QryDAO();
  query.setSql("CREATE TABLE T (NOME TEXT, NUMERO INTEGER)");
  query.execute();
  const std::string invalido = "M\xC1QUINA\xFF\xFE\x80";  // Latin-1 and stray bytes, not UTF-8
  query.setSql("INSERT INTO T (NOME, NUMERO) VALUES (:NOME, :NUMERO)");
  // Parameter names work with the colon, as here, and without it, as on the next line. Column
  // names are matched without regard to case, as "nome" shows below.
  query.param(":NOME", invalido);
  query.param("NUMERO", std::int64_t{7});
  query.execute();

  query.setSql("SELECT NOME, NUMERO, NULL AS VAZIO FROM T");
  query.open();
  ASSERT_EQ(query.recordCount(), 1u);
  EXPECT_EQ(query.text("nome"), invalido);
  EXPECT_EQ(query.integer("NUMERO"), 7);
  EXPECT_EQ(query.text("VAZIO"), "");
  EXPECT_EQ(query.integer("VAZIO"), 0);
  EXPECT_THROW(query.text("NAO_EXISTE"), Error);

  query.setSql("SELECT NOME, NUMERO FROM T WHERE 0");
  query.open();
  EXPECT_TRUE(query.eof());
  // With no current row a selected column reads as blank or zero, whereas a name outside the
  // result throws, as checked above.
  EXPECT_EQ(query.text("NOME"), "");
  EXPECT_EQ(query.integer("NUMERO"), 0);
}

TEST_F(DataModuloTest, GravarCommitsAWholeChangeOrNothingOfIt) {
  executeSql("CREATE TABLE T (V INTEGER NOT NULL)");
  const auto inserir = [](platform::SqliteQuery& query, std::int64_t value) {
    query.setSql("INSERT INTO T (V) VALUES (:V)");
    query.param("V", value);
    query.execute();
  };
  dm().gravar([&](platform::SqliteQuery& query) {
    inserir(query, 1);
    inserir(query, 2);
  });
  EXPECT_EQ(column("SELECT V FROM T ORDER BY V"), (std::vector<std::string>{"1", "2"}));

  // The second statement fails: the first is rolled back with it, and the
  // error does not leave gravar.
  dm().gravar([&](platform::SqliteQuery& query) {
    // This insert succeeds by itself, so the absence of 3 afterwards proves the rollback and not
    // merely a rejected statement.
    inserir(query, 3);
    query.setSql("INSERT INTO T (V) VALUES (NULL)");
    query.execute();
  });
  EXPECT_EQ(column("SELECT V FROM T ORDER BY V"), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(dm().SQLiteConnection().inTransaction());

  // A transaction left open is committed as it stood before the change runs.
  executeSql("BEGIN; INSERT INTO T (V) VALUES (4);");
  dm().gravar([&](platform::SqliteQuery&) { throw Error("a change that fails"); });
  EXPECT_EQ(column("SELECT V FROM T ORDER BY V"), (std::vector<std::string>{"1", "2", "4"}));
  EXPECT_FALSE(dm().SQLiteConnection().inTransaction());
}

}  // namespace
}  // namespace korvo::core
