#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace korvo {

// Counts the remote calls running on the process's objects (log writer, data
// module, connections) and can refuse new ones, so that whoever releases
// those objects can first make sure that no call is still using them.
class CallGate {
 public:
  // Held by one running call; leaving wakes a waiting drain.
  class Pass {
   public:
    explicit Pass(CallGate& gate) : gate_(&gate) {}
    ~Pass();
    Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;

   private:
    CallGate* gate_;
  };

  // Empty when the gate is closed: the call must not run.
  std::optional<Pass> enter();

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
  std::size_t running_ = 0;
  bool open_ = true;
};

}  // namespace korvo
