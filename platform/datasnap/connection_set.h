#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvo::platform::datasnap {

// A live connection as its transport's bookkeeping sees it.
//
// A connection is untrusted until a request of its caller authenticated
// (HTTP: credentials or a live session; TCP: the connect). Only an untrusted
// connection may be closed to make room for another: it has no session and
// has shown nothing a caller who logged in would miss, and whatever it asks
// costs the server no more than its answer. Trust, a request's start and the
// choice of a connection to close are atomic exchanges of one stage, so a
// connection never goes on once it was chosen, and is never chosen once it
// is trusted.
//
// Threads: beginRequest(), trust(), endRequest() and begun() belong to the
// connection's own network thread; the set reads the stage and chooses from any
// thread, under its lock.
class TrackedConnection {
 public:
  virtual ~TrackedConnection() = default;
  // Asks the connection to close; safe from any thread, returns at once.
  virtual void close() = 0;

  // A request (TCP: a message) is in: false when the connection was chosen
  // to make room (it is closing and must not go on).
  bool beginRequest() {
    for (auto stage = stage_.load(); stage != Stage::trusted;) {
      if (stage == Stage::displaced) return false;
      if (stage_.compare_exchange_weak(stage, Stage::busy)) {
        begun_ = true;
        lastActive_ = Clock::now().time_since_epoch().count();
        return true;
      }
    }
    begun_ = true;
    return true;
  }
  // Its caller authenticated: from now on it is never closed for room.
  // False when it was already chosen to make room.
  bool trust() {
    for (auto stage = stage_.load(); stage != Stage::trusted;) {
      if (stage == Stage::displaced) return false;
      if (stage_.compare_exchange_weak(stage, Stage::trusted)) return true;
    }
    return true;
  }
  // The request was answered: an untrusted connection is idle again (a
  // trusted one has nothing to mark, and reads no clock).
  void endRequest() {
    auto busy = Stage::busy;
    if (stage_.load() != busy) return;
    lastActive_ = Clock::now().time_since_epoch().count();
    stage_.compare_exchange_strong(busy, Stage::idle);
  }

  bool trusted() const { return stage_ == Stage::trusted; }
  // Whether any request has begun on it; only its transport's thread asks.
  bool begun() const { return begun_; }

 private:
  friend class ConnectionSet;
  using Clock = std::chrono::steady_clock;
  enum class Stage { idle, busy, trusted, displaced };
  bool displace(Stage from) { return stage_.compare_exchange_strong(from, Stage::displaced); }

  std::atomic<Stage> stage_{Stage::idle};
  std::atomic<Clock::rep> lastActive_{Clock::now().time_since_epoch().count()};
  bool begun_ = false;
};

// The live connections of one transport, with the caps on how many may be
// open at once, in all and from one client address. A connection adds
// itself when accepted and removes itself in its destructor, which runs only
// after its last handler and its call in progress are done, so "empty" means
// no call is running. Thread-safe.
//
// When a cap is reached, an untrusted connection (of that address, for the
// address's cap) is closed to make room: the one idle longest, else the one
// whose request began longest ago. Callers who never authenticate, however
// many addresses they come from, cannot lock out callers who do; trusted
// connections, and so every connection with a session, are never closed for
// room. Each connection closed so is counted (evicted()).
class ConnectionSet {
 public:
  ConnectionSet(std::size_t capacity, std::size_t perAddress) : capacity_(capacity), perAddress_(perAddress) {}

  // False when a cap is reached and no untrusted connection can make room:
  // the caller drops the new connection.
  bool tryAdd(const std::shared_ptr<TrackedConnection>& connection, const std::string& address) {
    // Closed connections are let go only after the lock: the last reference
    // runs a destructor, which removes itself under the lock.
    std::vector<std::shared_ptr<TrackedConnection>> displaced;
    std::lock_guard lock(mutex_);
    const auto from = addressCounts_.find(address);
    if (from != addressCounts_.end() && from->second >= perAddress_ && !displaceUntrusted(&address, displaced)) {
      return false;
    }
    if (connections_.size() >= capacity_ && !displaceUntrusted(nullptr, displaced)) return false;
    connections_.emplace(connection.get(), Entry{connection.get(), connection, address});
    ++addressCounts_[address];
    return true;
  }

  void remove(const TrackedConnection* connection) {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    if (found != connections_.end()) forget(found);
    if (connections_.empty()) emptied_.notify_all();
  }

  void closeAll() {
    std::unordered_map<const TrackedConnection*, std::weak_ptr<TrackedConnection>> snapshot;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [key, entry] : connections_) snapshot.emplace(key, entry.connection);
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

  // How many connections were closed to make room, ever.
  std::uint64_t evicted() const { return evicted_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    TrackedConnection* raw;
    std::weak_ptr<TrackedConnection> connection;
    std::string address;
  };
  using Entries = std::unordered_map<const TrackedConnection*, Entry>;
  using Stage = TrackedConnection::Stage;

  void forget(Entries::iterator entry) {
    const auto count = addressCounts_.find(entry->second.address);
    if (count != addressCounts_.end() && --count->second == 0) addressCounts_.erase(count);
    connections_.erase(entry);
  }

  // Closes the untrusted connection (of `address` when given) that has been
  // idle longest, else the busy one that began longest ago, and takes it out
  // of the set at once, so its slot is free now; false when there is none.
  // A linear search: it runs only when a cap is reached, over at most the
  // cap's connections. Under the lock every listed connection is still
  // whole: a destructor removes its connection first, and waits for the lock.
  bool displaceUntrusted(const std::string* address, std::vector<std::shared_ptr<TrackedConnection>>& displaced) {
    while (true) {
      auto chosen = connections_.end();
      Stage chosenStage = Stage::trusted;
      TrackedConnection::Clock::rep chosenSince = 0;
      for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (address != nullptr && it->second.address != *address) continue;
        const auto stage = it->second.raw->stage_.load();
        if (stage != Stage::idle && stage != Stage::busy) continue;
        const auto since = it->second.raw->lastActive_.load();
        // Idle before busy, and within each the longest ago first.
        const bool better = chosen == connections_.end() || (stage == Stage::idle && chosenStage == Stage::busy) ||
                            (stage == chosenStage && since < chosenSince);
        if (!better) continue;
        chosen = it;
        chosenStage = stage;
        chosenSince = since;
      }
      if (chosen == connections_.end()) return false;
      if (!chosen->second.raw->displace(chosenStage)) continue;  // its stage moved meanwhile
      auto connection = chosen->second.connection.lock();
      forget(chosen);
      evicted_.fetch_add(1, std::memory_order_relaxed);
      // Without a reference its destructor is running: it leaves by itself.
      if (connection) {
        connection->close();
        displaced.push_back(std::move(connection));
      }
      return true;
    }
  }

  const std::size_t capacity_;
  const std::size_t perAddress_;
  mutable std::mutex mutex_;
  std::condition_variable emptied_;
  Entries connections_;
  std::unordered_map<std::string, std::size_t> addressCounts_;
  std::atomic<std::uint64_t> evicted_{0};
};

}  // namespace korvo::platform::datasnap
