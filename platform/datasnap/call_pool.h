#pragma once

#include <algorithm>
#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/datasnap/call_pool_figures.h"

namespace korvo::platform::datasnap {

// The threads that run the remote methods (a method may block on its
// database), counting what waits, what runs and what has finished: the
// figures an operator's scrape reads and the watchdog judges progress by.
// Each count is one relaxed atomic step per call; a call's end also reads
// the clock, for stuckFor().
class CallPool {
 public:
  using Figures = CallPoolFigures;

  explicit CallPool(std::size_t threads) : pool_(threads), threads_(threads) {}
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  template <class Work>
  void post(Work&& work) {
    queued_.fetch_add(1, std::memory_order_relaxed);
    boost::asio::post(pool_, [this, work = std::forward<Work>(work)]() mutable {
      queued_.fetch_sub(1, std::memory_order_relaxed);
      if (busy_.fetch_add(1, std::memory_order_relaxed) + 1 >= static_cast<std::int64_t>(threads_)) {
        stamp(fullSince_);
      }
      const Done done{*this};
      work();
    });
  }

  // How long every thread has been taken without a call ending: zero while
  // a thread is free. A pool that stays full but keeps finishing calls is
  // busy, not stuck; the watchdog and the health answer judge by this.
  std::chrono::steady_clock::duration stuckFor() const noexcept {
    if (busy_.load(std::memory_order_relaxed) < static_cast<std::int64_t>(threads_)) return {};
    const auto moved = std::max(fullSince_.load(std::memory_order_relaxed), lastEnd_.load(std::memory_order_relaxed));
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::chrono::steady_clock::duration(std::max<Ticks>(now - moved, 0));
  }

  // Waits for everything posted to end; nothing may be posted afterwards.
  void join() { pool_.join(); }

  Figures figures() const noexcept {
    return {threads_, busy_.load(std::memory_order_relaxed), queued_.load(std::memory_order_relaxed),
            finished_.load(std::memory_order_relaxed), stuckFor()};
  }

 private:
  using Ticks = std::chrono::steady_clock::rep;

  struct Done {
    CallPool& pool;
    ~Done() {
      stamp(pool.lastEnd_);
      pool.busy_.fetch_sub(1, std::memory_order_relaxed);
      pool.finished_.fetch_add(1, std::memory_order_relaxed);
    }
  };

  static void stamp(std::atomic<Ticks>& when) noexcept {
    when.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  }

  boost::asio::thread_pool pool_;
  const std::size_t threads_;
  std::atomic<std::int64_t> busy_{0};
  std::atomic<std::int64_t> queued_{0};
  std::atomic<std::uint64_t> finished_{0};
  std::atomic<Ticks> fullSince_{0};  // when the last thread was taken
  std::atomic<Ticks> lastEnd_{0};    // when a call last ended
};

}  // namespace korvo::platform::datasnap
