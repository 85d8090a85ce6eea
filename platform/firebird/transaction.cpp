#include "platform/firebird/transaction.h"

#include "platform/error.h"

namespace korvo::platform::firebird {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  if (!connection_.isOpen()) throw Error("The ERP database connection is closed");
  connection_.startTransaction();
}

Transaction::~Transaction() {
  if (committed_ || !connection_.inTransaction()) return;
  try {
    connection_.rollback();
  } catch (const std::exception&) {
    // A rollback the server refused ends with the attachment; nothing of the
    // block was committed, and a destructor has no one to tell.
  }
}

void Transaction::commit() {
  connection_.commit();
  committed_ = true;
}

}  // namespace korvo::platform::firebird
