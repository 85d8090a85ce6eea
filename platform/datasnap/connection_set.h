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
// A connection is fresh until it has sent its first complete request header
// (TCP: its first message). Only a fresh connection may be closed to make
// room for another: it has no session and no call, and costs its caller
// nothing it has not yet sent. The step from fresh to established and the
// choice of a fresh connection to close are one atomic exchange, so a
// connection never goes on with a request once it was chosen.
class TrackedConnection {
 public:
  virtual ~TrackedConnection() = default;
  // Asks the connection to close; safe from any thread, returns at once.
  virtual void close() = 0;

  // Marks the connection established; false when it was already chosen to
  // make room (it is closing and must not go on).
  bool establish() {
    auto expected = Stage::fresh;
    return stage_.compare_exchange_strong(expected, Stage::established) || expected == Stage::established;
  }
  bool established() const { return stage_ == Stage::established; }

 private:
  friend class ConnectionSet;
  enum class Stage { fresh, established, displaced };
  bool displace() {
    auto expected = Stage::fresh;
    return stage_.compare_exchange_strong(expected, Stage::displaced);
  }
  std::atomic<Stage> stage_{Stage::fresh};
};

// The live connections of one transport, with the caps on how many may be
// open at once, in all and from one client address. A connection adds
// itself when accepted and removes itself in its destructor, which runs only
// after its last handler and its call in progress are done, so "empty" means
// no call is running. Thread-safe.
//
// When a cap is reached, the oldest fresh connection (of that address, for
// the address's cap) is closed to make room: connections that never send a
// request cannot lock out callers that do. Established connections, and so
// every connection with a session, are never closed for room.
class ConnectionSet {
 public:
  ConnectionSet(std::size_t capacity, std::size_t perAddress) : capacity_(capacity), perAddress_(perAddress) {}

  // False when a cap is reached and no fresh connection can make room: the
  // caller drops the new connection.
  bool tryAdd(const std::shared_ptr<TrackedConnection>& connection, const std::string& address) {
    // Closed connections are let go only after the lock: the last reference
    // runs a destructor, which removes itself under the lock.
    std::vector<std::shared_ptr<TrackedConnection>> displaced;
    std::lock_guard lock(mutex_);
    const auto from = addressCounts_.find(address);
    if (from != addressCounts_.end() && from->second >= perAddress_ && !displaceOldestFresh(&address, displaced)) {
      return false;
    }
    if (connections_.size() >= capacity_ && !displaceOldestFresh(nullptr, displaced)) return false;
    connections_.emplace(connection.get(), Entry{connection.get(), connection, address, nextOrder_++});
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

 private:
  struct Entry {
    TrackedConnection* raw;
    std::weak_ptr<TrackedConnection> connection;
    std::string address;
    std::uint64_t order;  // accept order: lower is older
  };
  using Entries = std::unordered_map<const TrackedConnection*, Entry>;

  void forget(Entries::iterator entry) {
    const auto count = addressCounts_.find(entry->second.address);
    if (count != addressCounts_.end() && --count->second == 0) addressCounts_.erase(count);
    connections_.erase(entry);
  }

  // Closes the oldest fresh connection (of `address` when given) and takes
  // it out of the set at once, so its slot is free now; false when there is
  // none. A linear search: it runs only when a cap is reached, over at most
  // the cap's connections. Under the lock every listed connection is still
  // whole: a destructor removes its connection first, and waits for the lock.
  bool displaceOldestFresh(const std::string* address, std::vector<std::shared_ptr<TrackedConnection>>& displaced) {
    while (true) {
      auto oldest = connections_.end();
      for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (address != nullptr && it->second.address != *address) continue;
        if (it->second.raw->stage_ != TrackedConnection::Stage::fresh) continue;
        if (oldest == connections_.end() || it->second.order < oldest->second.order) oldest = it;
      }
      if (oldest == connections_.end()) return false;
      if (!oldest->second.raw->displace()) continue;  // it became established meanwhile
      auto connection = oldest->second.connection.lock();
      forget(oldest);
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
  std::uint64_t nextOrder_ = 0;
};

}  // namespace korvo::platform::datasnap
