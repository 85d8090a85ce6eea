#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvo::platform {

// An error reported by SQLite, carrying SQLite's own message text.
class SqliteError : public Error {
 public:
  SqliteError(int code, const std::string& message) : Error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// One connection to an SQLite database file. Texts travel as bytes in both
// directions: nothing is validated or re-encoded, so a row that holds bytes
// which are not UTF-8 reads back exactly as stored.
//
// A connection is used by one thread at a time; callers that share it hold
// their own lock.
class SqliteDatabase {
 public:
  struct Options {
    // How long a statement waits for another process's lock before failing
    // with "database is locked"; never forever.
    int busyTimeoutMilliseconds = 5000;
    bool writeAheadLog = true;
    // Permission bits of a file this connection creates. An existing file
    // keeps its own: other programs may have chosen them.
    unsigned newFileMode = 0600;
    // When set, PRAGMA quick_check runs right after the open, before anything
    // could write to the file, and may take this long; a file that fails it,
    // or a check that runs out of time, is refused and left as it was.
    std::optional<std::chrono::milliseconds> integrityCheckTimeout;
    // Once a stop is requested, a wait for another program's lock and a
    // running statement give up (SQLITE_BUSY, SQLITE_INTERRUPT).
    std::stop_token stop;
    // Reads an existing file and writes nothing in its folder, whatever
    // state it is in: no file is created (a missing database is an error),
    // none is changed, and writes through the connection fail. Commits still
    // in a -wal file are read; a lock that keeps readers out is waited for
    // as long as busyTimeoutMilliseconds and then fails with "database is
    // locked", naming the process that holds it where that can be told.
    // Looking at the file drops this process's own POSIX locks on it (so
    // does closing any descriptor of a file), so this is for a process that
    // has no other connection to the same database.
    bool readOnly = false;
  };

  // Opens the file, creating it when it does not exist (see readOnly). A file
  // that is not an SQLite database is refused here ("file is not a database")
  // and left untouched. A read-only file opens read-only; writes then fail.
  SqliteDatabase(const std::filesystem::path& path, const Options& options);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs one or more statements that return no rows.
  void execute(std::string_view sql);

  // True while an explicit transaction is open.
  bool inTransaction() const;

  // Changes whenever the database's contents may have changed since the last
  // look: a commit by another connection or program (PRAGMA data_version) or
  // a row changed through this connection. Equal versions mean what was read
  // before still stands, so a caller may keep it instead of reading again.
  struct DataVersion {
    std::int64_t others = 0;
    std::int64_t own = 0;
    friend bool operator==(const DataVersion&, const DataVersion&) = default;
  };
  DataVersion dataVersion();

  const std::filesystem::path& path() const { return path_; }
  sqlite3* handle() const { return handle_.get(); }

  // Throws SqliteError with the connection's current message.
  [[noreturn]] void fail(int code) const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Clock = std::chrono::steady_clock;

  class PrivateCopy;

  static int onBusy(void* self, int attempts);
  static int onProgress(void* self);
  void open(const std::string& name, int flags);
  void openForReading();
  void readFirstPage(bool readOnly);
  void checkIntegrity(std::chrono::milliseconds timeout);

  std::filesystem::path path_;
  std::chrono::milliseconds busyTimeout_;
  std::stop_token stop_;
  Clock::time_point busySince_{};
  std::optional<Clock::time_point> checkDeadline_;
  // The copy a read-only connection reads instead of the file; removed after
  // the handle closes (declared before it).
  std::unique_ptr<PrivateCopy> copy_;
  std::unique_ptr<sqlite3, Closer> handle_;
  // Prepared once; finalized before the handle closes (declared after it).
  std::unique_ptr<sqlite3_stmt, Finalizer> dataVersionQuery_;
};

// The name of a statement parameter with its colon: ":NAME" for "NAME" or ":NAME".
std::string sqliteParameterKey(std::string_view name);

// One prepared statement. Parameters are bound by name (":NAME", with the
// colon); columns are read by name, without regard to case.
class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& database, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  void bind(std::string_view name, std::string_view text);
  void bind(std::string_view name, std::int64_t value);
  void bindNull(std::string_view name);

  // Advances to the next row; false when there is none (or for a change).
  bool step();
  void reset();

  int columnCount() const;
  std::string columnName(int index) const;
  bool isNull(int index) const;
  std::string text(int index) const;
  std::int64_t integer(int index) const;

 private:
  int parameterIndex(std::string_view name) const;
  SqliteDatabase* database_;
  sqlite3_stmt* statement_ = nullptr;
};

// An explicit transaction that rolls back in its destructor unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void commit();

 private:
  SqliteDatabase& database_;
  bool open_ = true;
};

}  // namespace korvo::platform
