#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/firebird/connection.h"
#include "platform/firebird/field.h"
#include "platform/firebird/result_set.h"
#include "platform/money.h"

namespace korvo::platform::firebird {

class QueryState;

// One SQL statement on a connection: text with :NAME parameters bound by name,
// opened (every row fetched at once, the cursor on the first) or executed.
// Running it on a closed connection opens the connection with the "DATABASE"
// it holds then. Outside a transaction of the connection each run is its own
// transaction, committed when it succeeds and rolled back when it fails.
// Text (statement and text parameters) is converted from UTF-8 to the
// connection's code page on the way to the server.
//
// Errors are korvo::Error; those of the server are FirebirdError with its text.
class Query {
 public:
  explicit Query(Connection& connection);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Closes the query and clears the parameter values.
  void setSql(std::string sql);
  const std::string& sql() const;
  // Off: the text is sent as it is, colons included (PSQL blocks).
  void setParamCheck(bool check);

  // Parameter names are matched without regard to case; a name the text does
  // not hold throws korvo::Error.
  void setInteger(std::string_view name, std::int64_t value);
  void setText(std::string_view name, std::string value);
  void setMoney(std::string_view name, Money value);
  void setDateTime(std::string_view name, DateTime value);
  void setNull(std::string_view name);

  // Has the server prepare the statement without running it, so that its
  // text is checked against the database's schema; parameters need no value.
  void prepare();
  // Runs a statement that answers rows. Throws korvo::Error for one that does
  // not and for a parameter without a value.
  void open();
  // Runs any statement; answers the number of rows it changed.
  std::uint64_t execute();
  // Drops the rows; the prepared statement is kept for the same text.
  void close();
  bool isOpen() const;

  // The rows of the last open().
  const ResultSet& result() const;
  std::size_t recordCount() const;
  bool eof() const;
  void first();
  void next();
  // The named column of the current row; a NULL when the cursor is past the
  // last row (so a query without rows reads as empty text and zeros).
  Field field(std::string_view name) const;

 private:
  std::unique_ptr<QueryState> state_;
};

}  // namespace korvo::platform::firebird
