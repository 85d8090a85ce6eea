/*
 * Counts running calls under one mutex: enter() hands out a Pass, and its destructor lowers the
 * counts and wakes drain() and waitIdle() when the last call leaves.
 */
#include "servermethods/call_gate.h"

namespace korvo {

CallGate::Pass::~Pass() {
  // A moved-from Pass has no gate, so an admitted call is counted out only once.
  if (!gate_) return;
  std::lock_guard guard(gate_->lock_);
  if (kind_ == Kind::write) --gate_->writing_;
  if (--gate_->running_ == 0) gate_->left_.notify_all();
}

std::optional<CallGate::Pass> CallGate::enter(Kind kind, Refusal* refusal) {
  std::lock_guard guard(lock_);
  const auto refuse = [refusal](Refusal why) {
    if (refusal) *refusal = why;
    return std::nullopt;
  };
  if (!open_) return refuse(Refusal::closed);
  if (kind == Kind::write) {
    if (writing_ >= writeBudget_) return refuse(Refusal::busy);
    ++writing_;
  }
  ++running_;
  if (refusal) *refusal = Refusal::none;
  return std::optional<Pass>(std::in_place, *this, kind);
}

void CallGate::open() {
  std::lock_guard guard(lock_);
  open_ = true;
}

bool CallGate::drain(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock guard(lock_);
  left_.wait_until(guard, deadline, [this] { return running_ == 0; });
  // Calls may still enter during the wait, but the lock is held again here, so none slips in
  // between the last check and the closing.
  open_ = false;
  return running_ == 0;
}

void CallGate::waitIdle() {
  std::unique_lock guard(lock_);
  left_.wait(guard, [this] { return running_ == 0; });
}

std::size_t CallGate::running() const {
  std::lock_guard guard(lock_);
  return running_;
}

}  // namespace korvo
