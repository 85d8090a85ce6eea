#pragma once

#include <chrono>
#include <memory>

#include "platform/metrics/metrics.h"

namespace korvo::platform::firebird {

class StatementWatchState;

// What the operations under a watch measured, for the operator's scrape and
// health answer: how long each took (statements, transaction starts,
// commits and rollbacks), how many the watch cancelled for running past
// their time, and whether the last attachments to the server succeeded.
struct ErpFigures {
  metrics::Histogram operations;
  metrics::Counter timedOut;
  metrics::Reachability server;
};

// Bounds ERP statements in time. A connection whose options name a watch
// registers each statement run (with its commit) and each transaction start,
// explicit commit or rollback, with its deadline; one
// thread of the watch cancels the attachment's running operation when the
// deadline passes (fb_cancel_raise: the statement fails with Firebird's
// "operation was cancelled", the attachment stays usable). The Firebird 3
// client has no statement time-out of its own.
//
// A cancel the server does not answer (the server or the network stalled)
// would leave the statement waiting: one still registered `grace` after its
// cancel has its attachment cut (fb_cancel_abort), which ends the wait at
// once with a connection error. Such an attachment is not used again.
//
// cancelAll() does the same at once to every statement running, for a stop
// that must end within its own time, and makes every later open or
// statement of a connection with this watch fail at once (without it, a
// method whose connection was cancelled would attach anew and wait on the
// same server) until reopen().
//
// Thread-safe. Connections may outlive the watch (their statements are then
// no longer bounded).
class StatementWatch {
 public:
  explicit StatementWatch(std::chrono::milliseconds grace = std::chrono::seconds(1));
  ~StatementWatch();
  StatementWatch(const StatementWatch&) = delete;
  StatementWatch& operator=(const StatementWatch&) = delete;

  // Cancels every operation registered now and refuses new ones.
  void cancelAll();
  // Lets operations run again after cancelAll().
  void reopen();
  // Operations registered now (for tests and the stop's log line).
  std::size_t running() const;

  const ErpFigures& figures() const;

 private:
  friend class ConnectionState;
  std::shared_ptr<StatementWatchState> state_;
};

}  // namespace korvo::platform::firebird
