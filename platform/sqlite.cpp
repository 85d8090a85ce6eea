#include "platform/sqlite.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace korvo::platform {

void SqliteDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SqliteDatabase::SqliteDatabase(const std::filesystem::path& path, const Options& options) : path_(path) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  handle_.reset(raw);  // the handle must be closed even when the open failed
  if (code != SQLITE_OK) {
    const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
    throw SqliteError(code, message);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, options.busyTimeoutMilliseconds);

  // Reading the header refuses a file that is not a database before anything
  // could be written into it.
  execute("PRAGMA schema_version;");
  execute("PRAGMA locking_mode=NORMAL;");
  if (options.writeAheadLog && !sqlite3_db_readonly(raw, "main")) {
    execute("PRAGMA journal_mode=WAL;");
  }
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::fail(int code) const {
  throw SqliteError(code, sqlite3_errmsg(handle_.get()));
}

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

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql) : database_(&database) {
  const char* tail = nullptr;
  const int code = sqlite3_prepare_v2(database.handle(), sql.data(), static_cast<int>(sql.size()),
                                      &statement_, &tail);
  if (code != SQLITE_OK) database.fail(code);
  if (!statement_) throw SqliteError(SQLITE_MISUSE, "The SQL text holds no statement");
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

int SqliteStatement::parameterIndex(std::string_view name) const {
  const std::string key = name.starts_with(':') ? std::string(name) : ":" + std::string(name);
  const int index = sqlite3_bind_parameter_index(statement_, key.c_str());
  if (index == 0) throw Error("Parameter '" + key + "' not found");
  return index;
}

void SqliteStatement::bind(std::string_view name, std::string_view text) {
  const int code = sqlite3_bind_text64(statement_, parameterIndex(name), text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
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

bool SqliteStatement::isNull(int index) const {
  return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

std::string SqliteStatement::text(int index) const {
  // Blobs and texts alike come back as their stored bytes.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
  const int size = sqlite3_column_bytes(statement_, index);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t SqliteStatement::integer(int index) const { return sqlite3_column_int64(statement_, index); }

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  database_.execute("BEGIN;");
}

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
