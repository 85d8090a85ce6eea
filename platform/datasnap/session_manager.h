#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/datasnap/session.h"

namespace korvo::platform::datasnap {

// The HTTP service's sessions. A session expires after `timeout` without a
// request; every find renews it. The number of sessions is capped: making one
// more removes the one used least recently, so callers that never send their
// session back cannot grow memory without bound. Thread-safe.
class SessionManager {
 public:
  using Clock = std::chrono::steady_clock;

  SessionManager(std::chrono::milliseconds timeout, std::size_t capacity);
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  std::shared_ptr<Session> create();
  // The live session with this id, renewed; nothing when unknown or expired.
  std::shared_ptr<Session> find(std::string_view id);
  // Ends the session; false when there was none.
  bool close(std::string_view id);
  // Ends every expired session; returns how many.
  std::size_t sweep();
  void clear();

  std::size_t size() const;
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  struct Entry {
    std::shared_ptr<Session> session;
    Clock::time_point lastUse;
    std::list<std::string>::iterator recency;
  };

  bool expired(const Entry& entry, Clock::time_point now) const { return now - entry.lastUse >= timeout_; }

  const std::chrono::milliseconds timeout_;
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  std::list<std::string> byRecency_;  // most recent first
};

}  // namespace korvo::platform::datasnap
