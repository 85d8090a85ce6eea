#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace korvo::platform::datasnap {

// A live connection as its transport's bookkeeping sees it.
class TrackedConnection {
 public:
  virtual ~TrackedConnection() = default;
  // Asks the connection to close; safe from any thread, returns at once.
  virtual void close() = 0;
};

// The live connections of one transport, with the cap on how many may be
// open at once. A connection adds itself when accepted and removes itself
// in its destructor, which runs only after its last handler and its call in
// progress are done, so "empty" means no call is running. Thread-safe.
class ConnectionSet {
 public:
  explicit ConnectionSet(std::size_t capacity) : capacity_(capacity) {}

  // False when the cap is reached: the caller drops the connection.
  bool tryAdd(const std::shared_ptr<TrackedConnection>& connection) {
    std::lock_guard lock(mutex_);
    if (connections_.size() >= capacity_) return false;
    connections_.emplace(connection.get(), connection);
    return true;
  }

  void remove(const TrackedConnection* connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(connection);
    if (connections_.empty()) emptied_.notify_all();
  }

  void closeAll() {
    std::unordered_map<const TrackedConnection*, std::weak_ptr<TrackedConnection>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = connections_;
    }
    for (auto& [key, weak] : snapshot) {
      if (auto connection = weak.lock()) connection->close();
    }
  }

  // True when every connection is gone before the deadline.
  bool waitUntilEmpty(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return emptied_.wait_until(lock, deadline, [this] { return connections_.empty(); });
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
  }

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable emptied_;
  std::unordered_map<const TrackedConnection*, std::weak_ptr<TrackedConnection>> connections_;
};

}  // namespace korvo::platform::datasnap
