#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>

namespace korvo {

// Counts the remote calls running on the process's objects (log writer, data
// module, connections) and can refuse new ones, so that whoever releases
// those objects can first make sure that no call is still using them.
//
// Writes have a budget of their own, below the call threads: a write may
// wait on a row another transaction holds, and writes stuck so must never
// take every call thread from the reads. A write beyond the budget is
// refused at once rather than queued (a queued call holds a thread too).
class CallGate {
 public:
  enum class Kind { read, write };
  enum class Refusal { none, closed, busy };

  // Held by one running call; leaving wakes a waiting drain.
  class Pass {
   public:
    Pass(CallGate& gate, Kind kind) : gate_(&gate), kind_(kind) {}
    ~Pass();
    Pass(Pass&& other) noexcept : gate_(other.gate_), kind_(other.kind_) { other.gate_ = nullptr; }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;

   private:
    CallGate* gate_;
    Kind kind_;
  };

  explicit CallGate(std::size_t writeBudget = std::numeric_limits<std::size_t>::max()) : writeBudget_(writeBudget) {}

  // Empty when the call must not run: the gate is closed, or it is a write
  // and the writes' budget is spent; `refusal` (if given) says which.
  std::optional<Pass> enter(Kind kind = Kind::read, Refusal* refusal = nullptr);

  // Lets calls in again.
  void open();

  // Waits until no call runs or `deadline` passes, then closes the gate in
  // the same step. Answers whether no call was running when it closed; when
  // one still is, the objects it may use must be kept.
  bool drain(std::chrono::steady_clock::time_point deadline);

  // Waits, without bound, until no call runs (the gate closed, for the
  // calls still running after a drain to end).
  void waitIdle();

  std::size_t running() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable left_;
  const std::size_t writeBudget_;
  std::size_t running_ = 0;
  std::size_t writing_ = 0;
  bool open_ = true;
};

}  // namespace korvo
