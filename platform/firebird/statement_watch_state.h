#pragma once

// The watch's insides, shared with the connection and its queries.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/firebird/client.h"
#include "platform/firebird/statement_watch.h"

namespace korvo::platform::firebird {

class StatementWatchState {
 public:
  using Clock = std::chrono::steady_clock;
  using Ticket = std::uint64_t;

  // Why a watched operation was cancelled.
  enum class Cancel { none, timedOut, stopping };

  explicit StatementWatchState(std::chrono::milliseconds grace);
  ~StatementWatchState();

  Ticket watch(Firebird::IAttachment& attachment, Clock::time_point deadline);
  // What became of a watched operation.
  struct Outcome {
    Cancel cancel = Cancel::none;
    bool cut = false;  // its attachment was cut: it is of no further use
  };

  // Ends the watch of one operation; once it returns, the watch no longer
  // touches the attachment.
  Outcome release(Ticket ticket) noexcept;
  void cancelAll();
  void reopen();
  // Whether cancelAll() refuses new operations now.
  bool refusing() const;
  std::size_t running() const;

  ErpFigures figures;

 private:
  struct Entry {
    Firebird::IAttachment* attachment;
    Clock::time_point deadline;  // of the next step: raise, then abort
    Cancel cancel = Cancel::none;
    bool aborted = false;
  };

  void run(std::stop_token stop);
  // Called with lock_ held, so that release() waits for a cancel under way.
  void step(Entry& entry, Cancel reason, Clock::time_point now);

  const std::chrono::milliseconds grace_;
  mutable std::mutex lock_;
  std::condition_variable_any changed_;
  std::map<Ticket, Entry> entries_;
  Ticket next_ = 0;
  std::uint64_t changes_ = 0;  // wakes the thread for a new deadline
  // When the thread wakes next at the latest. A statement whose deadline
  // falls later needs no wake-up: the thread looks again then. Saves a
  // thread switch per statement, as every statement gets the same time-out.
  Clock::time_point wakeAt_ = Clock::time_point::max();
  bool refusing_ = false;
  std::jthread thread_;  // last: started once the rest exists
};

}  // namespace korvo::platform::firebird
