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

// The HTTP service's sessions, in two tiers, so that callers who send Basic
// credentials with every request and never send their session back cannot
// push out the sessions other callers use:
//
// - A new session starts on probation: it ends `probationTimeout` after it
//   was made unless its caller sends it back.
// - The first find (the caller sent it back) moves it to the protected tier,
//   where it ends after `timeout` without a request; every find renews it.
//
// At most `capacity` sessions live at once. Making one more ends the oldest
// session on probation; the protected tier may fill at most three quarters
// of the capacity (when it is at least 2), so there always is one, and a
// burst of new sessions never ends a protected one. A session that moves up
// into a full protected tier ends the least recently used protected one.
// Thread-safe.
class SessionManager {
 public:
  using Clock = std::chrono::steady_clock;

  SessionManager(std::chrono::milliseconds timeout, std::size_t capacity,
                 std::chrono::milliseconds probationTimeout = std::chrono::milliseconds::max());
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  std::shared_ptr<Session> create();
  // The live session with this id, renewed (and protected from now on);
  // nothing when unknown or expired.
  std::shared_ptr<Session> find(std::string_view id);
  // Ends the session; false when there was none.
  bool close(std::string_view id);
  // Ends every expired session; returns how many.
  std::size_t sweep();
  void clear();

  std::size_t size() const;
  std::size_t probationSize() const;
  std::chrono::milliseconds timeout() const { return timeout_; }
  std::chrono::milliseconds probationTimeout() const { return probationTimeout_; }

 private:
  using Order = std::list<std::string>;  // most recent first
  struct Entry {
    std::shared_ptr<Session> session;
    Clock::time_point lastUse;
    bool onProbation;
    Order::iterator position;
  };

  bool expired(const Entry& entry, Clock::time_point now) const {
    return now - entry.lastUse >= (entry.onProbation ? probationTimeout_ : timeout_);
  }
  Order& tierOf(const Entry& entry) { return entry.onProbation ? probation_ : protected_; }
  // Removes the tier's last (oldest) session, handing it to `released`.
  template <typename Released>
  void dropOldest(Order& tier, Released& released);

  const std::chrono::milliseconds timeout_;
  const std::chrono::milliseconds probationTimeout_;
  const std::size_t capacity_;
  const std::size_t protectedCapacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  Order probation_;
  Order protected_;
};

}  // namespace korvo::platform::datasnap
