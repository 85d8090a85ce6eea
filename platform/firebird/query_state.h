#pragma once

// A query's insides, which its connection reaches to drop prepared statements.

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/date_time.h"
#include "platform/firebird/client.h"
#include "platform/firebird/named_parameters.h"
#include "platform/firebird/result_set.h"
#include "platform/money.h"

namespace korvo::platform::firebird {

class ConnectionState;

using ParameterValue = std::variant<std::monostate, std::int64_t, Money, DateTime, std::string>;

class QueryState {
 public:
  // Frees the prepared statement while its attachment still exists. Never throws.
  void dropPrepared() noexcept;

  ConnectionState* connection = nullptr;
  std::string sql;
  bool paramCheck = true;
  PositionalSql positional;
  std::map<std::string, std::optional<ParameterValue>, std::less<>> values;

  client::Handle<Firebird::IStatement> statement;
  client::Handle<Firebird::IMessageMetadata> outputMetadata;
  std::string preparedText;
  unsigned statementType = 0;

  std::optional<ResultSet> result;
  std::size_t cursor = 0;
};

}  // namespace korvo::platform::firebird
