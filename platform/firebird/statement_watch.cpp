#include "platform/firebird/statement_watch.h"

#include <algorithm>

#include "platform/firebird/statement_watch_state.h"

namespace korvo::platform::firebird {

namespace {

[[gnu::noinline]] void abortRunningOperation(Firebird::IAttachment& attachment) {
  client::Status status;
  attachment.cancelOperation(status.get(), fb_cancel_abort);
}

// Cuts the attachment's connection under its running operation: the client
// library closes the socket that the call's own thread is blocked reading, so
// that read fails at once. ThreadSanitizer sees a close racing a recv on one
// descriptor, both inside the library. Its suppression names this function
// (client.cpp); a report shows each function of ours at the place it called
// the next one from, hence the extra level, and neither is ever inlined.
[[gnu::noinline]] void cutConnectionUnderItsOperation(Firebird::IAttachment& attachment) {
  abortRunningOperation(attachment);
}

}  // namespace

StatementWatch::StatementWatch(std::chrono::milliseconds grace)
    : state_(std::make_shared<StatementWatchState>(grace)) {}

StatementWatch::~StatementWatch() = default;

void StatementWatch::cancelAll() { state_->cancelAll(); }

void StatementWatch::reopen() { state_->reopen(); }

std::size_t StatementWatch::running() const { return state_->running(); }

const ErpFigures& StatementWatch::figures() const { return state_->figures; }

StatementWatchState::StatementWatchState(std::chrono::milliseconds grace)
    : grace_(grace), thread_([this](std::stop_token stop) { run(stop); }) {}

StatementWatchState::~StatementWatchState() {
  thread_.request_stop();
  changed_.notify_all();
}

StatementWatchState::Ticket StatementWatchState::watch(Firebird::IAttachment& attachment, Clock::time_point deadline) {
  std::lock_guard guard(lock_);
  const auto ticket = ++next_;
  entries_.emplace(ticket, Entry{&attachment, deadline});
  if (deadline < wakeAt_) {
    wakeAt_ = deadline;
    ++changes_;
    changed_.notify_all();
  }
  return ticket;
}

StatementWatchState::Outcome StatementWatchState::release(Ticket ticket) noexcept {
  std::lock_guard guard(lock_);
  const auto found = entries_.find(ticket);
  if (found == entries_.end()) return {};
  const Outcome outcome{found->second.cancel, found->second.aborted};
  entries_.erase(found);
  return outcome;
}

void StatementWatchState::reopen() {
  std::lock_guard guard(lock_);
  refusing_ = false;
}

bool StatementWatchState::refusing() const {
  std::lock_guard guard(lock_);
  return refusing_;
}

void StatementWatchState::cancelAll() {
  std::lock_guard guard(lock_);
  refusing_ = true;
  const auto now = Clock::now();
  for (auto& [ticket, entry] : entries_) {
    if (entry.cancel == Cancel::none) step(entry, Cancel::stopping, now);
  }
  ++changes_;
  changed_.notify_all();
}

std::size_t StatementWatchState::running() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

void StatementWatchState::step(Entry& entry, Cancel reason, Clock::time_point now) {
  client::Status status;
  if (entry.cancel == Cancel::none) {
    entry.cancel = reason;
    entry.deadline = now + grace_;
    // Fails harmlessly when the operation ended in between.
    entry.attachment->cancelOperation(status.get(), fb_cancel_raise);
    return;
  }
  entry.aborted = true;
  cutConnectionUnderItsOperation(*entry.attachment);
}

void StatementWatchState::run(std::stop_token stop) {
  std::unique_lock guard(lock_);
  while (!stop.stop_requested()) {
    auto next = Clock::time_point::max();
    for (const auto& [ticket, entry] : entries_) {
      if (!entry.aborted) next = std::min(next, entry.deadline);
    }
    wakeAt_ = next;
    const auto seen = changes_;
    const auto changed = [&] { return changes_ != seen; };
    if (next == Clock::time_point::max()) {
      changed_.wait(guard, stop, changed);
    } else {
      changed_.wait_until(guard, stop, next, changed);
    }
    const auto now = Clock::now();
    for (auto& [ticket, entry] : entries_) {
      if (!entry.aborted && entry.deadline <= now) step(entry, Cancel::timedOut, now);
    }
  }
}

}  // namespace korvo::platform::firebird
