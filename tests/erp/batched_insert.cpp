/*
 * Collects rows and inserts many of them with one Firebird statement. add() queues a row and calls
 * flush() when a batch is full; flush() also writes a shorter batch, so it is needed after the
 * last add(). Full batches reuse one statement text, while shorter ones get a text built for their
 * size.
 */
#include "tests/erp/batched_insert.h"

#include "platform/error.h"

namespace korvo::erp_testing {

using platform::firebird::Query;

namespace {

// The underscore keeps names distinct: row 1, column 11 is P1_11 and row 11, column 1 is P11_1.
std::string parameterName(std::size_t row, std::size_t column) {
  return "P" + std::to_string(row) + "_" + std::to_string(column);
}

void bind(Query& query, const std::string& name, const BatchedInsert::Value& value) {
  if (auto* integer = std::get_if<std::int64_t>(&value)) {
    query.setInteger(name, *integer);
  } else if (auto* amount = std::get_if<Money>(&value)) {
    query.setMoney(name, *amount);
  } else if (auto* dateTime = std::get_if<DateTime>(&value)) {
    query.setDateTime(name, *dateTime);
  } else if (auto* text = std::get_if<std::string>(&value)) {
    query.setText(name, *text);
  } else {
    query.setNull(name);
  }
}

}  // namespace

BatchedInsert::BatchedInsert(platform::firebird::Connection& connection, std::string table,
                             std::vector<BatchColumn> columns, std::size_t rowsPerStatement)
    : table_(std::move(table)),
      columns_(std::move(columns)),
      rowsPerStatement_(rowsPerStatement),
      full_(connection),
      rest_(connection) {
  // Set once here, as the text depends only on the table, the columns and the batch size.
  full_.setSql(statementFor(rowsPerStatement_));
}

std::string BatchedInsert::statementFor(std::size_t rows) const {
  std::string text = "insert into " + table_ + " (";
  for (std::size_t c = 0; c < columns_.size(); ++c) text += (c ? ", " : "") + columns_[c].name;
  text += ") ";
  for (std::size_t r = 0; r < rows; ++r) {
    text += r ? " union all select " : "select ";
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      // A bare parameter in a select list has no type in Firebird, hence the cast.
      text += (c ? ", cast(:" : "cast(:") + parameterName(r, c) + " as " + columns_[c].sqlType + ")";
    }
    // RDB$DATABASE holds a single row, so each select yields one, and union all keeps equal rows
    // that union would merge.
    text += " from RDB$DATABASE";
  }
  return text;
}

void BatchedInsert::add(std::vector<Value> row) {
  // Checked before queuing, so a rejected row leaves the batch unchanged.
  if (row.size() != columns_.size()) throw Error("A " + table_ + " row has the wrong number of values");
  pending_.push_back(std::move(row));
  if (pending_.size() == rowsPerStatement_) flush();
}

void BatchedInsert::flush() {
  if (pending_.empty()) return;
  Query* statement = &full_;
  if (pending_.size() != rowsPerStatement_) {
    rest_.setSql(statementFor(pending_.size()));
    statement = &rest_;
  }
  // Every parameter is set again, nulls included, so no value remains from the previous batch.
  for (std::size_t r = 0; r < pending_.size(); ++r) {
    for (std::size_t c = 0; c < columns_.size(); ++c) bind(*statement, parameterName(r, c), pending_[r][c]);
  }
  statement->execute();
  // Reached only if execute() did not throw; otherwise the rows stay queued.
  pending_.clear();
}

}  // namespace korvo::erp_testing
