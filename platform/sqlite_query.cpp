/*
 * Runs SQL on one connection and keeps the whole result in memory, so reading a row does not touch
 * the database. Setting the SQL drops the old parameters, so they are bound after it and before
 * open or execute, each of which prepares a new statement and binds the stored values to it. Both
 * clear the previous result first, and the column readers share one lookup on the current row.
 */
#include "platform/sqlite_query.h"
#include "platform/ascii.h"

#include <algorithm>

namespace korvo::platform {

void SqliteQuery::setSql(std::string sql) {
  close();
  sql_ = std::move(sql);
  parameters_.clear();
}

void SqliteQuery::param(std::string_view name, std::string_view text) {
  auto key = sqliteParameterKey(name);
  // A name bound again replaces its earlier value, whichever type that had, so each key is held
  // once.
  std::erase_if(parameters_, [&](const auto& p) { return p.first == key; });
  parameters_.emplace_back(std::move(key), Parameter{std::string(text)});
}

void SqliteQuery::param(std::string_view name, std::int64_t value) {
  auto key = sqliteParameterKey(name);
  std::erase_if(parameters_, [&](const auto& p) { return p.first == key; });
  parameters_.emplace_back(std::move(key), Parameter{value});
}

SqliteStatement SqliteQuery::prepare() {
  SqliteStatement statement(*database_, sql_);
  for (const auto& parameter : parameters_) {
    std::visit([&](const auto& value) { statement.bind(parameter.first, value); }, parameter.second);
  }
  return statement;
}

void SqliteQuery::open() {
  close();
  auto statement = prepare();
  const int count = statement.columnCount();
  // Names are stored before any step, so an empty result still has its columns.
  for (int i = 0; i < count; ++i) columns_.push_back(statement.columnName(i));
  while (statement.step()) {
    std::vector<Cell> row(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto& cell = row[static_cast<std::size_t>(i)];
      // A NULL leaves the text unset, which later tells it from an empty string.
      if (!statement.isNull(i)) {
        cell.text = statement.text(i);
        cell.integer = statement.integer(i);
      }
    }
    rows_.push_back(std::move(row));
  }
}

void SqliteQuery::execute() {
  close();
  auto statement = prepare();
  while (statement.step()) {
  }
}

void SqliteQuery::close() {
  columns_.clear();
  rows_.clear();
  current_ = 0;
}

const SqliteQuery::Cell* SqliteQuery::cell(std::string_view column) const {
  auto it = std::find_if(columns_.begin(), columns_.end(),
                         [&](const std::string& name) { return equalsIgnoringAsciiCase(name, column); });
  // Comes before the end-of-rows test, so an unknown name throws even on an empty result.
  if (it == columns_.end()) throw Error("Field '" + std::string(column) + "' not found");
  if (eof()) return nullptr;
  return &rows_[current_][static_cast<std::size_t>(it - columns_.begin())];
}

std::string SqliteQuery::text(std::string_view column) const {
  const auto* c = cell(column);
  return c && c->text ? *c->text : std::string();
}

std::int64_t SqliteQuery::integer(std::string_view column) const {
  const auto* c = cell(column);
  return c && c->text ? c->integer : 0;
}

bool SqliteQuery::isNull(std::string_view column) const {
  const auto* c = cell(column);
  return !c || !c->text;
}

}  // namespace korvo::platform
