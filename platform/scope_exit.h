#pragma once

#include <concepts>
#include <utility>

namespace korvo {

// Runs `action` when the scope ends, however it ends: the closing log line or
// the release that must follow a step whether or not it threw. The action must
// not throw; it runs during unwinding.
template <std::invocable Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

}  // namespace korvo
