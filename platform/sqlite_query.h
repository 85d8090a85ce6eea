#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/sqlite.h"

namespace korvo::platform {

// A reusable query on one connection, used the way the data-access classes
// use their shared statements: set the SQL text, bind parameters by name,
// open (every row is fetched at once, so recordCount() is the whole result)
// or execute, read the current row's columns by name, close.
//
// Not thread-safe: the owner of the connection serialises its users.
class SqliteQuery {
 public:
  explicit SqliteQuery(SqliteDatabase& database) : database_(&database) {}

  // Replaces the SQL text; closes the query and forgets bound parameters.
  void setSql(std::string sql);
  const std::string& sql() const { return sql_; }

  // Binds ":NAME" (the colon may be left out) for the next open or execute.
  void param(std::string_view name, std::string_view text);
  void param(std::string_view name, std::int64_t value);

  void open();
  void execute();
  void close();

  bool eof() const { return current_ >= rows_.size(); }
  void next() { ++current_; }
  std::size_t recordCount() const { return rows_.size(); }

  // Columns of the current row by name, without regard to case. Past the
  // last row (or on an empty result) text reads "" and integer reads 0, as
  // does a NULL. An unknown column name is an error.
  std::string text(std::string_view column) const;
  std::int64_t integer(std::string_view column) const;
  bool isNull(std::string_view column) const;

 private:
  struct Cell {
    std::optional<std::string> text;
    std::int64_t integer = 0;
  };
  using Parameter = std::variant<std::string, std::int64_t>;

  SqliteStatement prepare();
  const Cell* cell(std::string_view column) const;

  SqliteDatabase* database_;
  std::string sql_;
  std::vector<std::pair<std::string, Parameter>> parameters_;
  std::vector<std::string> columns_;
  std::vector<std::vector<Cell>> rows_;
  std::size_t current_ = 0;
};

}  // namespace korvo::platform
