#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace korvo::platform::datasnap {

// What the call pool (call_pool.h) counts, for the operator's scrape and the
// health answer; apart from the pool so that its readers need no Asio.
struct CallPoolFigures {
  std::size_t threads = 0;
  std::int64_t busy = 0;                           // running now
  std::int64_t queued = 0;                         // posted, waiting for a thread
  std::uint64_t finished = 0;                      // ever ended, normally or by an exception
  std::chrono::steady_clock::duration stuckFor{};  // see CallPool::stuckFor()
};

}  // namespace korvo::platform::datasnap
