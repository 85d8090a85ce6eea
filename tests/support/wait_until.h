#pragma once

#include <chrono>
#include <thread>

namespace korvo::testing {

// Polls `condition` until it holds or `limit` has passed; whether it held.
// What a test waits for happens in another thread or process, so the wait is
// bounded and the test fails instead of hanging.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20),
               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace korvo::testing
