#include "platform/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// A reader of a write-ahead-log database needs the -wal and -shm files and
// creates them when they are missing; they exist while a program has the
// database open. Without them the database file holds every commit.
bool openElsewhere(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path.string() + "-wal", ignored) &&
         std::filesystem::exists(path.string() + "-shm", ignored);
}

// How often, in virtual-machine steps, a running statement looks at its stop
// token and deadline.
constexpr int kProgressSteps = 1000;
constexpr auto kBusyPause = std::chrono::milliseconds(10);

}  // namespace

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
  std::string name = path.string();
  int flags = SQLITE_OPEN_NOMUTEX;
  if (options.readOnly) {
    name = fileUri(path, openElsewhere(path) ? "?mode=ro" : "?immutable=1");
    flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  } else {
    createWithMode(path, options.newFileMode);
    flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  handle_.reset(raw);  // the handle must be closed even when the open failed
  if (code != SQLITE_OK) {
    const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
    throw SqliteError(code, message);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_handler(raw, &SqliteDatabase::onBusy, this);
  if (stop_.stop_possible()) sqlite3_progress_handler(raw, kProgressSteps, &SqliteDatabase::onProgress, this);

  // Reading the header refuses a file that is not a database, and the
  // integrity check a damaged one, before anything could be written into it:
  // the journal mode below already rewrites the header.
  execute("PRAGMA schema_version;");
  if (options.integrityCheckTimeout) checkIntegrity(*options.integrityCheckTimeout);
  execute("PRAGMA locking_mode=NORMAL;");
  if (options.writeAheadLog && !sqlite3_db_readonly(raw, "main")) {
    execute("PRAGMA journal_mode=WAL;");
  }
}

SqliteDatabase::~SqliteDatabase() = default;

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
