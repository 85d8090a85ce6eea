/*
 * Files durations into histogram buckets, sums those into cumulative counts for a scrape, and
 * derives a dependency's state from two wall-clock times.
 */
#include "platform/metrics/metrics.h"

#include <algorithm>

namespace korvo::platform::metrics {

void Histogram::observe(std::chrono::nanoseconds duration) noexcept {
  // A negative duration counts as zero; cast unclamped, it would wrap to a huge sum.
  const auto nanoseconds = static_cast<std::uint64_t>(std::max<std::int64_t>(0, duration.count()));
  const double seconds = static_cast<double>(nanoseconds) / 1e9;
  // Bounds are inclusive: 5 ms lands in index 2, 6 ms in index 3, and 11 s in index 13, the extra
  // slot.
  const auto bucket =
      static_cast<std::size_t>(std::lower_bound(kBounds.begin(), kBounds.end(), seconds) - kBounds.begin());
  buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
  sumNanoseconds_.fetch_add(nanoseconds, std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::snapshot() const noexcept {
  Snapshot snapshot;
  std::uint64_t running = 0;
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    running += buckets_[i].load(std::memory_order_relaxed);
    snapshot.cumulative[i] = running;
  }
  // Summed from the buckets just read, so the total is never below the last cumulative count.
  snapshot.count = running + buckets_[kBounds.size()].load(std::memory_order_relaxed);
  snapshot.sumSeconds = static_cast<double>(sumNanoseconds_.load(std::memory_order_relaxed)) / 1e9;
  return snapshot;
}

Reachability::State Reachability::state() const noexcept {
  const auto success = lastSuccessMs();
  const auto failure = lastFailureMs();
  if (success == 0 && failure == 0) return State::unknown;
  // A tie within one millisecond counts as up.
  return failure > success ? State::down : State::up;
}

std::int64_t Reachability::nowMs() noexcept {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace korvo::platform::metrics
