#pragma once

// The service's own measurements, kept where they happen and read by a scrape.
//
// Every update is one relaxed atomic operation: the request path pays a few
// nanoseconds and never takes a lock. A scrape reads each value on its own,
// so two figures read together may be a moment apart (a count already
// incremented, its histogram not yet), which is what every Prometheus client
// accepts. Objects are made once, at start, and never move.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace korvo::platform::metrics {

// A count that only grows: calls, failures, lines written.
class Counter {
 public:
  void add(std::uint64_t amount = 1) noexcept { value_.fetch_add(amount, std::memory_order_relaxed); }
  std::uint64_t value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> value_{0};
};

// Durations in fixed buckets, from a millisecond to ten seconds: the range of
// a call that reaches the ERP and the cloud, up to their time-outs.
class Histogram {
 public:
  // Upper bounds in seconds; a last, implicit bucket holds everything longer.
  static constexpr std::array<double, 13> kBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                     0.25,  0.5,    1.0,   2.5,  5.0,   10.0};

  struct Snapshot {
    // Cumulative counts per bound, as the exposition format writes them;
    // `count` is the +Inf bucket.
    std::array<std::uint64_t, kBounds.size()> cumulative{};
    std::uint64_t count = 0;
    double sumSeconds = 0;
  };

  void observe(std::chrono::nanoseconds duration) noexcept;
  Snapshot snapshot() const noexcept;

 private:
  std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> buckets_{};
  std::atomic<std::uint64_t> sumNanoseconds_{0};
};

// When a dependency (the ERP server, the cloud document server) last
// answered and last failed, as Unix milliseconds (0: never), for the health
// answer: it is down while its last failure is newer than its last success.
class Reachability {
 public:
  enum class State { unknown, up, down };

  void succeeded() noexcept { lastSuccess_.store(nowMs(), std::memory_order_relaxed); }
  void failed() noexcept { lastFailure_.store(nowMs(), std::memory_order_relaxed); }

  std::int64_t lastSuccessMs() const noexcept { return lastSuccess_.load(std::memory_order_relaxed); }
  std::int64_t lastFailureMs() const noexcept { return lastFailure_.load(std::memory_order_relaxed); }
  State state() const noexcept;

 private:
  static std::int64_t nowMs() noexcept;

  std::atomic<std::int64_t> lastSuccess_{0};
  std::atomic<std::int64_t> lastFailure_{0};
};

}  // namespace korvo::platform::metrics
