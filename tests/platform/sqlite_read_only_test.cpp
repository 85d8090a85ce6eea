// A read-only connection reads every commit of the database as another
// program of the store left it, and writes nothing in its folder: no file
// created, changed or removed, whether the database was closed, is held open
// by a live program, or was left with its -wal, -shm or -journal by one that
// died. A lock that keeps readers out fails it as it fails a start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/process_list.h"
#include "platform/sqlite.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sqlite_shell.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;
using korvo::testing::SqliteShell;

// The size and a checksum of the file's bytes.
std::string digestOf(const fs::path& path) {
  // A file that cannot be opened reads as no bytes, so it shows up as "0 bytes" in a comparison
  // rather than stopping the test.
  std::ifstream stream(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
  // The hash is only compared with others made in the same run, so it does not matter that
  // std::hash may differ between libraries.
  return std::to_string(bytes.size()) + " bytes, checksum " + std::to_string(std::hash<std::string>{}(bytes));
}

// Every file of the folder by name with its digest.
std::map<std::string, std::string> folder(const fs::path& dir) {
  // The directory is walked in no particular order; the map sorts by name, so two snapshots can be
  // compared with ==.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = digestOf(entry.path());
  return files;
}

// Keeps the map's sorted order, which the expected lists of the tests rely on.
std::vector<std::string> names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> found;
  for (const auto& [name, bytes] : files) found.push_back(name);
  return found;
}

SqliteDatabase::Options readOnly() {
  SqliteDatabase::Options options;
  options.readOnly = true;
  options.integrityCheckTimeout = std::chrono::seconds(10);
  // Kept short because one test meets a lock that is never released while it waits.
  options.busyTimeoutMilliseconds = 50;
  return options;
}

std::int64_t rows(SqliteDatabase& database) {
  SqliteStatement count(database, "SELECT COUNT(*) FROM T");
  count.step();
  return count.integer(0);
}

// Creates the table as well, so it can run only once on a database.
constexpr const char* kThreeRows = "CREATE TABLE T (A); INSERT INTO T VALUES (1), (2), (3);";
// With automatic checkpoints off, commits stay in the -wal until a connection closes in order.
constexpr const char* kWriteAheadLog = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;";
// Enough to spill out of a two-page cache into the database file before the commit.
constexpr const char* kLargeInsert =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200) "
    "INSERT INTO T SELECT randomblob(4000) FROM c;";

TEST(SqliteReadOnly, ReadsEveryCommitAndWritesNothingInTheFolder) {
  struct Case {
    const char* what;
    // Leaves the database with three committed rows; the shells it returns
    // stay alive while the database is read.
    std::vector<std::unique_ptr<SqliteShell>> (*prepare)(const fs::path& file);
    // Suffixes to the database's name, "" being the database itself. They must be in sorted order,
    // as names() returns them: {"", "-shm", "-wal"} becomes a.sqlite, a.sqlite-shm, a.sqlite-wal.
    std::vector<std::string> files;  // in the folder while it is read
  };
  using Shells = std::vector<std::unique_ptr<SqliteShell>>;
  const Case cases[] = {
      {"rollback journal, nothing left beside it",
       [](const fs::path& file) {
         // The commit already removed the journal, so ending the shell without close() leaves
         // nothing beside the database.
         SqliteShell(file).run(kThreeRows);
         return Shells{};
       },
       {""}},
      {"write-ahead log, closed",
       [](const fs::path& file) {
         SqliteShell shell(file);
         shell.run(std::string(kWriteAheadLog) + kThreeRows);
         // The last connection to close copies the -wal into the database and deletes both side
         // files.
         shell.close();
         return Shells{};
       },
       {""}},
      {"write-ahead log, its writer killed: commits in the -wal and a stale -shm",
       [](const fs::path& file) {
         // The temporary shell goes at the end of this statement without close(), so no final
         // checkpoint runs and both side files stay.
         SqliteShell(file).run(std::string(kWriteAheadLog) + kThreeRows);
         return Shells{};
       },
       {"", "-shm", "-wal"}},
      {"write-ahead log in exclusive locking mode, its writer killed: commits in a -wal without -shm",
       [](const fs::path& file) {
         // Exclusive locking has to be set before the first access in WAL mode: SQLite then keeps
         // the index of the log in its own memory and creates no -shm.
         SqliteShell(file).run(std::string("PRAGMA locking_mode=EXCLUSIVE;") + kWriteAheadLog + kThreeRows);
         return Shells{};
       },
       {"", "-wal"}},
      {"rollback journal, its writer killed mid-transaction: a hot journal and pages written",
       [](const fs::path& file) {
         SqliteShell(file).run(kThreeRows);
         // About 200 x 4000 = 800,000 bytes pass through a two-page cache, so pages reach the file
         // before any commit. With no COMMIT the journal must be rolled back by whoever reads: the
         // count is 3, not 203.
         SqliteShell(file).run(std::string("PRAGMA cache_size=2; BEGIN;") + kLargeInsert);
         return Shells{};
       },
       {"", "-journal"}},
      {"write-ahead log, open in a live program whose commits are still in the -wal",
       [](const fs::path& file) {
         Shells shells;
         shells.push_back(std::make_unique<SqliteShell>(file));
         shells.back()->run(std::string(kWriteAheadLog) + kThreeRows);
         return shells;
       },
       {"", "-shm", "-wal"}},
      {"write-ahead log, open in a live reader",
       [](const fs::path& file) {
         SqliteShell writer(file);
         writer.run(std::string("PRAGMA journal_mode=WAL;") + kThreeRows);
         // Folds the log away first, so the side files found later are those of the reader alone.
         writer.close();
         Shells shells;
         shells.push_back(std::make_unique<SqliteShell>(file));
         // SQLite opens its files lazily; without a query the shell would not yet have created the
         // -wal and -shm.
         shells.back()->run("SELECT COUNT(*) FROM T;");
         return shells;
       },
       {"", "-shm", "-wal"}},
      {"rollback journal, read in a live program's open transaction",
       [](const fs::path& file) {
         SqliteShell(file).run(kThreeRows);
         Shells shells;
         shells.push_back(std::make_unique<SqliteShell>(file));
         // A plain BEGIN takes no lock; the SELECT takes the shared one, which then lasts as long
         // as the transaction.
         shells.back()->run("BEGIN; SELECT COUNT(*) FROM T;");
         return shells;
       },
       {""}},
  };
  for (const auto& c : cases) {
    // The second name holds characters that have a meaning in an SQLite URI file name, so a path
    // put into one unescaped would open another file.
    for (const std::string name : {"a.sqlite", "d ?#%&=.sqlite"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + name);
      korvo::testing::TempDir dir;
      korvo::testing::TempDir scratch;
      // Points temporary files at an empty folder of the test, where a leftover copy can be seen.
      const korvo::testing::ScopedEnvironmentVariable tmpdir("TMPDIR", scratch.path().string());
      const auto file = dir.path() / name;
      // Held to the end of the round: a live shell that ended earlier would change the files
      // between the snapshots.
      const auto shells = c.prepare(file);
      const auto before = folder(dir.path());
      std::vector<std::string> expected;
      for (const auto& suffix : c.files) expected.push_back(name + suffix);
      // Proves the setup before the reader is tried; with other files present the case would
      // exercise a different state than its name says.
      ASSERT_EQ(names(before), expected);
      try {
        SqliteDatabase reader(file, readOnly());
        EXPECT_EQ(rows(reader), 3);
        EXPECT_THROW(reader.execute("INSERT INTO T VALUES (9);"), SqliteError);
        // Compared here with the reader still open, and again after the try block, once its
        // destructor has run.
        EXPECT_EQ(folder(dir.path()), before);
      } catch (const Error& error) {
        ADD_FAILURE() << error.what();
      }
      EXPECT_EQ(folder(dir.path()), before);
      EXPECT_TRUE(fs::is_empty(scratch.path())) << "a private copy was left behind";
    }
  }
}

// What the start meets when a sibling program holds the database in
// exclusive locking mode after a commit.
TEST(SqliteReadOnly, ALockThatKeepsReadersOutFailsAndNamesItsHolder) {
  struct Case {
    const char* what;
    const char* statements;
  };
  const Case cases[] = {
      {"write-ahead log", "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; UPDATE T SET A = A + 1;"},
      {"rollback journal", "PRAGMA locking_mode=EXCLUSIVE; UPDATE T SET A = A + 1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    korvo::testing::TempDir dir;
    const auto file = dir.path() / "raviduda.sqlite";
    SqliteShell(file).run(kThreeRows);
    SqliteShell holder(file);
    holder.run(c.statements);
    const auto program = processExecutable(static_cast<std::uint32_t>(holder.pid()));
    // Makes sure the pid is the sqlite3 program itself, and that *program may be dereferenced for
    // the expected message.
    ASSERT_TRUE(program && program->ends_with("sqlite3")) << program.value_or("gone");
    const auto before = folder(dir.path());
    try {
      // Opening must already fail; no query is needed to meet the lock.
      SqliteDatabase reader(file, readOnly());
      ADD_FAILURE() << "read past the lock";
    } catch (const SqliteError& error) {
      // The low byte is the primary code of an extended one: SQLITE_BUSY_RECOVERY is 261, and 261
      // & 0xFF is 5.
      EXPECT_EQ(error.code() & 0xFF, 5 /* SQLITE_BUSY */);
      EXPECT_EQ(error.message(),
                "database is locked by process " + std::to_string(holder.pid()) + " (" + *program + ")");
    }
    EXPECT_EQ(folder(dir.path()), before);
  }
}

TEST(SqliteReadOnly, AMissingFileIsAnErrorAndIsNotCreated) {
  korvo::testing::TempDir dir;
  EXPECT_THROW(SqliteDatabase(dir.path() / "ausente.sqlite", readOnly()), SqliteError);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SqliteReadOnly, ADamagedFileIsRefusedAndLeftAsItWas) {
  korvo::testing::TempDir dir;
  const auto file = dir.path() / "lixo.sqlite";
  // The file has the size of a common page but lacks SQLite's header string. The temporary stream
  // is flushed and closed at the end of this statement, before the snapshot.
  std::ofstream(file, std::ios::binary) << std::string(4096, '\x5a');
  const auto before = folder(dir.path());
  try {
    SqliteDatabase reader(file, readOnly());
    ADD_FAILURE() << "a damaged file was opened";
  } catch (const SqliteError& error) {
    EXPECT_EQ(error.message(), "file is not a database");
  }
  EXPECT_EQ(folder(dir.path()), before);
}

}  // namespace
}  // namespace korvo::platform
