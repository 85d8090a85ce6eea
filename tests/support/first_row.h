#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/connection.h"
#include "platform/firebird/query.h"

namespace korvo::testing {

// What `read` makes of the first row of what `sql` selects on `connection`:
// the counts and single values that tests check. The row is read while its
// query lives, so the result must be a value, not a Field.
template <typename Read>
auto readFirstRow(platform::firebird::Connection& connection, const std::string& sql, Read read) {
  platform::firebird::Query query(connection);
  query.setSql(sql);
  query.open();
  return read(static_cast<const platform::firebird::Query&>(query));
}

// The first row's `column` as a whole number: "select count(*) as N ...".
inline std::int64_t firstRowInteger(platform::firebird::Connection& connection, const std::string& sql,
                                    std::string_view column = "N") {
  return readFirstRow(connection, sql,
                      [column](const platform::firebird::Query& query) { return query.field(column).asInteger(); });
}

// The first row's `column` as text.
inline std::string firstRowText(platform::firebird::Connection& connection, const std::string& sql,
                                std::string_view column) {
  return readFirstRow(connection, sql,
                      [column](const platform::firebird::Query& query) { return query.field(column).asText(); });
}

}  // namespace korvo::testing
