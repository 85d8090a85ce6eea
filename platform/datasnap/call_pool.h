#pragma once

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace korvo::platform::datasnap {

// The threads that run the remote methods (a method may block on its
// database), counting what waits, what runs and what has finished: the
// figures an operator's scrape reads and the watchdog judges progress by.
// Each count is one relaxed atomic step per call.
class CallPool {
 public:
  struct Figures {
    std::size_t threads = 0;
    std::int64_t busy = 0;       // running now
    std::int64_t queued = 0;     // posted, waiting for a thread
    std::uint64_t finished = 0;  // ever ended, normally or by an exception
  };

  explicit CallPool(std::size_t threads) : pool_(threads), threads_(threads) {}
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  template <class Work>
  void post(Work&& work) {
    queued_.fetch_add(1, std::memory_order_relaxed);
    boost::asio::post(pool_, [this, work = std::forward<Work>(work)]() mutable {
      queued_.fetch_sub(1, std::memory_order_relaxed);
      busy_.fetch_add(1, std::memory_order_relaxed);
      const Done done{*this};
      work();
    });
  }

  // Waits for everything posted to end; nothing may be posted afterwards.
  void join() { pool_.join(); }

  Figures figures() const noexcept {
    return {threads_, busy_.load(std::memory_order_relaxed), queued_.load(std::memory_order_relaxed),
            finished_.load(std::memory_order_relaxed)};
  }

 private:
  struct Done {
    CallPool& pool;
    ~Done() {
      pool.busy_.fetch_sub(1, std::memory_order_relaxed);
      pool.finished_.fetch_add(1, std::memory_order_relaxed);
    }
  };

  boost::asio::thread_pool pool_;
  const std::size_t threads_;
  std::atomic<std::int64_t> busy_{0};
  std::atomic<std::int64_t> queued_{0};
  std::atomic<std::uint64_t> finished_{0};
};

}  // namespace korvo::platform::datasnap
