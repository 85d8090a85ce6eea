// A read-only connection reads the database as it stands and leaves the
// folder as it found it: no file created, none changed, nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/sqlite.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

// Every file of the folder with its bytes; a -shm file by name alone, since a
// reader notes itself in that shared-memory index.
std::map<std::string, std::string> folder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    files[name] = name.ends_with("-shm") ? "" : bytesOf(entry.path());
  }
  return files;
}

SqliteDatabase::Options readOnly() {
  SqliteDatabase::Options options;
  options.readOnly = true;
  options.integrityCheckTimeout = std::chrono::seconds(10);
  return options;
}

std::int64_t rows(SqliteDatabase& database) {
  SqliteStatement count(database, "SELECT COUNT(*) FROM T");
  count.step();
  return count.integer(0);
}

TEST(SqliteReadOnly, ReadsEveryCommittedRowAndLeavesTheFolderAsItWas) {
  struct Case {
    const char* what;
    std::string fileName;
    bool writeAheadLog;
    bool writerStaysOpen;  // another connection holds the database, its last commit still in the -wal file
  };
  const Case cases[] = {
      {"write-ahead log, no program has it open", "a.sqlite", true, false},
      {"write-ahead log, open in another connection", "b.sqlite", true, true},
      {"rollback journal", "c.sqlite", false, false},
      {"a name with characters a URI gives meaning to", "d ?#%&=.sqlite", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    korvo::testing::TempDir dir;
    const auto file = dir.path() / c.fileName;
    SqliteDatabase::Options writing;
    writing.writeAheadLog = c.writeAheadLog;
    auto writer = std::make_unique<SqliteDatabase>(file, writing);
    writer->execute("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    if (c.writerStaysOpen) {
      writer->execute("PRAGMA wal_autocheckpoint=0; INSERT INTO T VALUES (4);");
    } else {
      writer.reset();
    }
    const auto before = folder(dir.path());
    {
      SqliteDatabase reader(file, readOnly());
      EXPECT_EQ(rows(reader), c.writerStaysOpen ? 4 : 3);
      EXPECT_THROW(reader.execute("INSERT INTO T VALUES (9);"), SqliteError);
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
