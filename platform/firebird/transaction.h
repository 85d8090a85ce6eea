#pragma once

#include "platform/firebird/connection.h"

namespace korvo::platform::firebird {

// The connection's explicit transaction for one block of work: begun when the
// guard is made, rolled back when it goes unless commit() succeeded, so that
// any exit path (an error half-way through a batch included) leaves none of
// the block's changes behind.
//
// Unlike Connection::startTransaction, it refuses a closed connection instead
// of opening it: a write must run on the database that the caller connected
// to, never on whatever the connection last named.
class Transaction {
 public:
  // Throws korvo::Error when the connection is closed or already in a
  // transaction, FirebirdError when the server refuses to begin.
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();
  bool committed() const { return committed_; }

 private:
  Connection& connection_;
  bool committed_ = false;
};

}  // namespace korvo::platform::firebird
