#pragma once

// The connection's insides, shared by the connection and its queries.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/client.h"
#include "platform/firebird/connection.h"
#include "platform/firebird/firebird_error.h"
#include "platform/firebird/statement_watch_state.h"

namespace korvo::platform::firebird {

class QueryState;
class ConnectionState;

// One operation on the connection's attachment under the watch's deadline,
// from construction to release() or destruction. Without a watch, a time-out
// or an attachment it does nothing.
class WatchedOperation {
 public:
  explicit WatchedOperation(ConnectionState& connection);
  ~WatchedOperation() { release(); }
  WatchedOperation(const WatchedOperation&) = delete;
  WatchedOperation& operator=(const WatchedOperation&) = delete;

  // Ends the watch. When the watch cancelled the operation, `failure` (what
  // the operation threw) is replaced by an error that says why.
  void rethrowIfCancelled(const FirebirdError& failure);

 private:
  void release() noexcept;

  ConnectionState& connection_;
  std::shared_ptr<StatementWatchState> watch_;
  std::uint64_t ticket_ = 0;
  std::chrono::steady_clock::time_point started_;
  int cancel_ = 0;  // StatementWatchState::Cancel, kept after release
};

// The login and behaviour parameters of every attachment, also of creation.
client::ParameterBlock& describeAttachment(client::ParameterBlock& block, const ConnectionOptions& options);

class ConnectionState {
 public:
  explicit ConnectionState(ConnectionOptions connectionOptions) : options(std::move(connectionOptions)) {}

  void open();
  void close() noexcept;
  // The watch's state, when operations are to be bounded.
  std::shared_ptr<StatementWatchState> watchState() const;

  // Starts a transaction, bounded by the statement time-out. The start is
  // the first thing a kept attachment is asked: when the server dropped it
  // while it waited, nothing but the start was sent, so the attachment is let
  // go and the start made once more on a fresh one.
  client::Handle<Firebird::ITransaction> startTransaction();
  static void commit(client::Handle<Firebird::ITransaction>& transaction);
  static void rollback(client::Handle<Firebird::ITransaction>& transaction) noexcept;

  // The pool's key of this connection's database and login.
  std::string poolKey() const;

  ConnectionOptions options;
  client::Handle<Firebird::IAttachment> attachment;
  client::Handle<Firebird::ITransaction> explicitTransaction;
  // A watched operation was cancelled on this attachment: a cancel may still
  // be pending on it, or it was cut, so close() detaches it instead of
  // keeping it in the pool.
  bool cancelled = false;
  // ... and it was cut: nothing more can run on it.
  bool cut = false;
  // Taken from the pool and not yet used: the server may have dropped it
  // while it waited (see startTransaction).
  bool unproven = false;
  // Queries whose prepared statements must go before the attachment does.
  std::vector<QueryState*> queries;
  // The last attach found the server unreachable: until close() or the
  // connect time-out has passed, the next attach fails with the same error
  // at once, so one call pays the connect time-out once, not per statement.
  struct Unreachable {
    std::string database;
    FirebirdError error;
    std::chrono::steady_clock::time_point until;
  };
  std::optional<Unreachable> unreachable;

 private:
  client::Handle<Firebird::ITransaction> beginTransaction();
  // Attaches anew, passing the pool by.
  void attach();
};

}  // namespace korvo::platform::firebird
