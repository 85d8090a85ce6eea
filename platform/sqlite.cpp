#include "platform/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/file_descriptor.h"
#include "platform/file_lock.h"
#include "platform/process_list.h"

namespace korvo::platform {
namespace {

// Creates a missing file with exactly `mode` (the process's umask would
// otherwise decide), so that SQLite opens it as a new, empty database. An
// existing file is left alone, mode included; any other failure is left to
// SQLite to report in its own words.
void createWithMode(const std::filesystem::path& path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return;
  ::fchmod(fd, static_cast<mode_t>(mode));
  ::close(fd);
}

// The file as an SQLite URI with `query` ("?mode=ro"): every byte that is
// not unreserved in a URI is percent-encoded, so a path with '?', '#' or '%'
// names the same file.
std::string fileUri(const std::filesystem::path& path, std::string_view query) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char byte : path.string()) {
    const auto c = static_cast<unsigned char>(byte);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  uri += query;
  return uri;
}

// How often, in virtual-machine steps, a running statement looks at its stop
// token and deadline.
constexpr int kProgressSteps = 1000;
constexpr auto kBusyPause = std::chrono::milliseconds(10);

// SQLite's lock bytes in a database file (os_unix.c): a reader holds a read
// lock on the shared range while it reads (in write-ahead-log mode, as long
// as it has the database open); a writer that commits, or a connection in
// exclusive locking mode, holds the pending byte and the whole range.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;
// The header's read version: 2 for a write-ahead-log database.
constexpr off_t kReadVersionOffset = 19;

// What a reader finds at a database's path before it reads.
struct Sighting {
  // A process whose lock keeps readers out.
  std::optional<pid_t> blocker;
  // Another process has the database open through SQLite.
  bool held = false;
  bool walMode = false;
  // The file, its -wal and its -journal, as they stand; none for a missing one.
  std::array<std::optional<FileStamp>, 3> stamps;

  bool wal() const { return stamps[1].has_value(); }
  bool journal() const { return stamps[2].has_value(); }
  friend bool operator==(const Sighting&, const Sighting&) = default;
};

std::array<std::filesystem::path, 3> filesOf(const std::filesystem::path& database) {
  return {database, database.string() + "-wal", database.string() + "-journal"};
}

Sighting sight(const std::filesystem::path& path) {
  Sighting seen;
  const auto files = filesOf(path);
  for (std::size_t i = 0; i < files.size(); ++i) seen.stamps[i] = fileStamp(files[i]);
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return seen;  // SQLite gives the reason when it opens the file
  seen.blocker = lockHolder(file.get(), F_RDLCK, kPendingByte, 1);
  if (!seen.blocker) seen.blocker = lockHolder(file.get(), F_RDLCK, kSharedFirst, kSharedSize);
  seen.held = seen.blocker.has_value() ||
              lockHolder(file.get(), F_WRLCK, kPendingByte, kSharedFirst + kSharedSize - kPendingByte).has_value();
  unsigned char version = 0;
  seen.walMode = ::pread(file.get(), &version, 1, kReadVersionOffset) == 1 && version == 2;
  return seen;
}

// The program's path, or its name where the path cannot be read (another
// user's process).
std::optional<std::string> programOf(pid_t pid) {
  if (auto program = processExecutable(static_cast<std::uint32_t>(pid))) return program;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name) || name.empty()) return std::nullopt;
  return name;
}

// What a statement kept out by the lock says, and who holds it where that
// can be told (an open-file-description lock, or a process in another pid
// namespace, has no pid here).
SqliteError lockedBy(pid_t pid) {
  std::string message = "database is locked by ";
  if (pid <= 0) return SqliteError(SQLITE_BUSY, message + "another process");
  message += "process " + std::to_string(pid);
  if (const auto program = programOf(pid)) message += " (" + *program + ")";
  return SqliteError(SQLITE_BUSY, message);
}

// Waits, as a statement waits for a lock, until no lock keeps readers out,
// and answers what is then seen; fails as the statement would.
Sighting sightWhenReadable(const std::filesystem::path& path, std::chrono::milliseconds timeout,
                           const std::stop_token& stop) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    auto seen = sight(path);
    if (!seen.blocker) return seen;
    if (stop.stop_requested() || std::chrono::steady_clock::now() - start >= timeout) throw lockedBy(*seen.blocker);
    std::this_thread::sleep_for(kBusyPause);
  }
}

enum class ReadWay { immutable, shared, privateCopy };

// How a read-only connection reads every commit without writing in the
// database's folder:
// - nobody has the file open and nothing is left beside it: as immutable,
//   which takes no lock and creates no file;
// - another program has it open: under SQLite's locks, like that program,
//   with the -shm index opened read-only (readonly_shm), so that a reader
//   never writes into it. A write-ahead-log database without its -wal holds
//   every commit in its file, and is read as immutable: SQLite would create
//   the -wal for a reader;
// - nobody has it open, but a -wal or -journal is left (a program ended
//   without closing it): a private copy, so that SQLite's recovery (of a
//   stale -shm, of a -wal without one, of a journal to roll back) happens in
//   the copy. readonly_shm alone reads a -wal only beside its -shm.
ReadWay readWay(const Sighting& seen) {
  if (seen.held) return seen.wal() || !seen.walMode ? ReadWay::shared : ReadWay::immutable;
  return seen.wal() || seen.journal() ? ReadWay::privateCopy : ReadWay::immutable;
}

// A fresh folder under the temporary directory, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) fail(error.message());
    auto pattern = (base / "korvo-sqlite-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fail(std::strerror(errno));
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  [[noreturn]] static void fail(const std::string& reason) {
    throw SqliteError(SQLITE_CANTOPEN, "cannot make a scratch folder to read the database in: " + reason);
  }

  std::filesystem::path path_;
};

// Copies `from` for this process's user alone. A file gone since it was seen
// is skipped: the sighting after the copy tells that it changed.
void copyIfPresent(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, error);
  if (error == std::errc::no_such_file_or_directory) return;
  if (!error) {
    std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
  }
  if (error) throw SqliteError(SQLITE_CANTOPEN, "cannot copy " + from.string() + " to read it: " + error.message());
}

}  // namespace

// A database and the journal left beside it, copied into a scratch folder
// and removed with it.
class SqliteDatabase::PrivateCopy {
 public:
  explicit PrivateCopy(const std::filesystem::path& original) : database_(folder_.path() / original.filename()) {
    const auto from = filesOf(original);
    const auto to = filesOf(database_);
    for (std::size_t i = 0; i < from.size(); ++i) copyIfPresent(from[i], to[i]);
  }

  const std::filesystem::path& database() const { return database_; }

 private:
  ScratchFolder folder_;
  std::filesystem::path database_;
};

std::string sqliteParameterKey(std::string_view name) {
  // Appended, not `":" + std::string(name)`: GCC 12 reports a false
  // -Wrestrict overlap for that in optimised builds (GCC bug 105329).
  std::string key(name.starts_with(':') ? "" : ":");
  key += name;
  return key;
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

int SqliteDatabase::onBusy(void* self, int attempts) {
  auto& database = *static_cast<SqliteDatabase*>(self);
  const auto now = Clock::now();
  if (attempts == 0) database.busySince_ = now;
  if (database.stop_.stop_requested()) return 0;
  const auto left =
      database.busyTimeout_ - std::chrono::duration_cast<std::chrono::milliseconds>(now - database.busySince_);
  if (left <= std::chrono::milliseconds::zero()) return 0;
  std::this_thread::sleep_for(std::min(left, kBusyPause));
  return 1;
}

int SqliteDatabase::onProgress(void* self) {
  const auto& database = *static_cast<const SqliteDatabase*>(self);
  if (database.stop_.stop_requested()) return 1;
  return database.checkDeadline_ && Clock::now() > *database.checkDeadline_ ? 1 : 0;
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& path, const Options& options)
    : path_(path), busyTimeout_(options.busyTimeoutMilliseconds), stop_(options.stop) {
  if (options.readOnly) {
    openForReading();
  } else {
    createWithMode(path, options.newFileMode);
    open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  }
  // Reading the header refuses a file that is not a database, and the
  // integrity check a damaged one, before anything could be written into it:
  // the journal mode below already rewrites the header.
  readFirstPage(options.readOnly);
  if (options.integrityCheckTimeout) checkIntegrity(*options.integrityCheckTimeout);
  execute("PRAGMA locking_mode=NORMAL;");
  if (!options.readOnly && options.writeAheadLog && !sqlite3_db_readonly(handle_.get(), "main")) {
    execute("PRAGMA journal_mode=WAL;");
  }
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::open(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  handle_.reset(raw);  // the handle must be closed even when the open failed
  if (code != SQLITE_OK) {
    const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
    throw SqliteError(code, message);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_handler(raw, &SqliteDatabase::onBusy, this);
  if (stop_.stop_possible()) sqlite3_progress_handler(raw, kProgressSteps, &SqliteDatabase::onProgress, this);
}

void SqliteDatabase::openForReading() {
  constexpr int kCopyAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    const auto seen = sightWhenReadable(path_, busyTimeout_, stop_);
    const auto way = readWay(seen);
    if (way == ReadWay::immutable) {
      open(fileUri(path_, "?immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      return;
    }
    if (way == ReadWay::shared) {
      open(fileUri(path_, "?mode=ro&readonly_shm=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      return;
    }
    auto copy = std::make_unique<PrivateCopy>(path_);
    // A program that opened the database meanwhile may have changed it under the copy.
    if (sight(path_) == seen) {
      copy_ = std::move(copy);
      open(copy_->database().string(), SQLITE_OPEN_READWRITE);
      execute("PRAGMA query_only=1;");
      return;
    }
    if (attempt == kCopyAttempts) {
      throw SqliteError(SQLITE_BUSY, "the database kept changing while it was copied to be read");
    }
  }
}

void SqliteDatabase::readFirstPage(bool readOnly) {
  try {
    execute("PRAGMA schema_version;");
  } catch (const SqliteError& error) {
    // A lock taken since the file was looked at: say whose it is.
    if (!readOnly || (error.code() & 0xFF) != SQLITE_BUSY) throw;
    const auto seen = sight(path_);
    if (!seen.blocker) throw;
    throw lockedBy(*seen.blocker);
  }
}

void SqliteDatabase::checkIntegrity(std::chrono::milliseconds timeout) {
  checkDeadline_ = Clock::now() + timeout;
  sqlite3_progress_handler(handle_.get(), kProgressSteps, &SqliteDatabase::onProgress, this);
  std::vector<std::string> problems;
  try {
    SqliteStatement check(*this, "PRAGMA quick_check;");
    // The first few problems tell enough; the rest would only lengthen the message.
    while (problems.size() < 3 && check.step()) problems.push_back(check.text(0));
  } catch (const SqliteError& error) {
    const bool late = !stop_.stop_requested() && Clock::now() > *checkDeadline_;
    checkDeadline_.reset();
    if (late) {
      throw SqliteError(SQLITE_INTERRUPT, "the integrity check of the database did not finish within " +
                                              std::to_string(timeout.count()) + " ms; the file was left unchanged");
    }
    if ((error.code() & 0xFF) == SQLITE_INTERRUPT || (error.code() & 0xFF) == SQLITE_BUSY) throw;
    throw SqliteError(error.code(), std::string("the database fails its integrity check (") + error.what() +
                                        "); the file was left unchanged");
  }
  checkDeadline_.reset();
  if (!stop_.stop_possible()) sqlite3_progress_handler(handle_.get(), 0, nullptr, nullptr);
  if (problems == std::vector<std::string>{"ok"}) return;
  std::string found;
  for (const auto& problem : problems) found += (found.empty() ? "" : "; ") + problem;
  throw SqliteError(SQLITE_CORRUPT,
                    "the database fails its integrity check (" + found + "); the file was left unchanged");
}

void SqliteDatabase::fail(int code) const { throw SqliteError(code, sqlite3_errmsg(handle_.get())); }

void SqliteDatabase::execute(std::string_view sql) {
  // sqlite3_exec needs a terminated text; the statements here are short.
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(handle_.get(), text.c_str(), nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    std::string what = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteError(code, what);
  }
}

bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(handle_.get()) == 0; }

void SqliteDatabase::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteDatabase::DataVersion SqliteDatabase::dataVersion() {
  if (!dataVersionQuery_) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v2(handle_.get(), "PRAGMA data_version", -1, &raw, nullptr);
    dataVersionQuery_.reset(raw);
    if (code != SQLITE_OK) fail(code);
  }
  auto* query = dataVersionQuery_.get();
  const int code = sqlite3_step(query);
  if (code != SQLITE_ROW) {
    sqlite3_reset(query);
    fail(code);
  }
  // PRAGMA data_version ignores this connection's own commits; its count of
  // changed rows covers them.
  DataVersion version{sqlite3_column_int64(query, 0), sqlite3_total_changes64(handle_.get())};
  sqlite3_reset(query);
  return version;
}

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql) : database_(&database) {
  const char* tail = nullptr;
  const int code = sqlite3_prepare_v2(database.handle(), sql.data(), static_cast<int>(sql.size()), &statement_, &tail);
  if (code != SQLITE_OK) database.fail(code);
  if (!statement_) throw SqliteError(SQLITE_MISUSE, "The SQL text holds no statement");
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

int SqliteStatement::parameterIndex(std::string_view name) const {
  const auto key = sqliteParameterKey(name);
  const int index = sqlite3_bind_parameter_index(statement_, key.c_str());
  if (index == 0) throw Error("Parameter '" + key + "' not found");
  return index;
}

void SqliteStatement::bind(std::string_view name, std::string_view text) {
  const int code =
      sqlite3_bind_text64(statement_, parameterIndex(name), text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) database_->fail(code);
}

void SqliteStatement::bind(std::string_view name, std::int64_t value) {
  const int code = sqlite3_bind_int64(statement_, parameterIndex(name), value);
  if (code != SQLITE_OK) database_->fail(code);
}

void SqliteStatement::bindNull(std::string_view name) {
  const int code = sqlite3_bind_null(statement_, parameterIndex(name));
  if (code != SQLITE_OK) database_->fail(code);
}

bool SqliteStatement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  sqlite3_reset(statement_);
  database_->fail(code);
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

std::string SqliteStatement::columnName(int index) const {
  const char* name = sqlite3_column_name(statement_, index);
  return name ? name : "";
}

bool SqliteStatement::isNull(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

std::string SqliteStatement::text(int index) const {
  // Blobs and texts alike come back as their stored bytes.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
  const int size = sqlite3_column_bytes(statement_, index);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t SqliteStatement::integer(int index) const { return sqlite3_column_int64(statement_, index); }

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) { database_.execute("BEGIN;"); }

SqliteTransaction::~SqliteTransaction() {
  if (open_ && database_.inTransaction()) {
    try {
      database_.execute("ROLLBACK;");
    } catch (const SqliteError&) {
      // Nothing more can be done for a transaction SQLite already ended.
    }
  }
}

void SqliteTransaction::commit() {
  database_.execute("COMMIT;");
  open_ = false;
}

}  // namespace korvo::platform
