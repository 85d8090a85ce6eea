#pragma once

// The connection's insides, shared by the connection and its queries.

#include <vector>

#include "platform/firebird/client.h"
#include "platform/firebird/connection.h"

namespace korvo::platform::firebird {

class QueryState;

// The login and behaviour parameters of every attachment, also of creation.
client::ParameterBlock& describeAttachment(client::ParameterBlock& block,
                                           const ConnectionOptions& options);

class ConnectionState {
 public:
  explicit ConnectionState(ConnectionOptions connectionOptions)
      : options(std::move(connectionOptions)) {}

  void open();
  void close() noexcept;

  client::Handle<Firebird::ITransaction> startTransaction();
  static void commit(client::Handle<Firebird::ITransaction>& transaction);
  static void rollback(client::Handle<Firebird::ITransaction>& transaction) noexcept;

  // The pool's key of this connection's database and login.
  std::string poolKey() const;

  ConnectionOptions options;
  client::Handle<Firebird::IAttachment> attachment;
  client::Handle<Firebird::ITransaction> explicitTransaction;
  // Queries whose prepared statements must go before the attachment does.
  std::vector<QueryState*> queries;
};

}  // namespace korvo::platform::firebird
