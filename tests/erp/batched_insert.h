#pragma once

// Many rows per statement for loading large tables: every round trip to the
// server carries a batch of rows ("insert ... select ... union all select ...").

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/date_time.h"
#include "platform/firebird/connection.h"
#include "platform/firebird/query.h"
#include "platform/money.h"

namespace korvo::erp_testing {

struct BatchColumn {
  std::string name;
  std::string sqlType;  // what the value is cast to, e.g. "numeric(15,2)"
};

class BatchedInsert {
 public:
  using Value = std::variant<std::monostate, std::int64_t, Money, DateTime, std::string>;

  BatchedInsert(platform::firebird::Connection& connection, std::string table, std::vector<BatchColumn> columns,
                std::size_t rowsPerStatement = 64);

  // The next row's values, in column order; a full batch is sent.
  void add(std::vector<Value> row);
  // Sends what is pending. Call before committing.
  void flush();

 private:
  std::string statementFor(std::size_t rows) const;

  std::string table_;
  std::vector<BatchColumn> columns_;
  std::size_t rowsPerStatement_;
  std::vector<std::vector<Value>> pending_;
  platform::firebird::Query full_;
  platform::firebird::Query rest_;
};

}  // namespace korvo::erp_testing
