#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace korvo::platform::datasnap {

// The process-wide allowance for request bodies held in memory at once, so
// that many callers sending large bodies together cannot exhaust memory: a
// body that does not fit is refused rather than read. Thread-safe.
class BodyBudget {
 public:
  // Bytes taken from the budget, given back when destroyed.
  class Lease {
   public:
    Lease(Lease&& other) noexcept : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
    Lease& operator=(Lease&& other) noexcept {
      if (this != &other) {
        giveBack();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = other.bytes_;
      }
      return *this;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { giveBack(); }

   private:
    friend class BodyBudget;
    Lease(BodyBudget& budget, std::size_t bytes) : budget_(&budget), bytes_(bytes) {}
    void giveBack() {
      if (budget_ != nullptr) budget_->used_.fetch_sub(bytes_, std::memory_order_relaxed);
      budget_ = nullptr;
    }
    BodyBudget* budget_;
    std::size_t bytes_;
  };

  explicit BodyBudget(std::size_t limit) : limit_(limit) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // Nothing when `bytes` more would pass the limit.
  std::optional<Lease> tryTake(std::size_t bytes) {
    auto used = used_.load(std::memory_order_relaxed);
    do {
      if (bytes > limit_ - used) return std::nullopt;
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return Lease(*this, bytes);
  }

  std::size_t used() const { return used_.load(std::memory_order_relaxed); }
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> used_{0};
};

}  // namespace korvo::platform::datasnap
