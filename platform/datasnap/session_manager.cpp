/*
 * Keeps live sessions in a map by id, beside two lists of ids that give the order in which
 * sessions end. Each map entry stores the iterator of its own list node, so map and lists must
 * change together, under one mutex. A session enters the probation list through create, moves to
 * the protected list on its first find, and leaves by close, clear, expiry or lack of room.
 */
#include "platform/datasnap/session_manager.h"

#include <algorithm>
#include <vector>

namespace korvo::platform::datasnap {
namespace {

// Capacity 100 gives 75, 5 gives 4 and 2 gives 1; a capacity of 1 stays 1, so there the protected
// tier can hold the only session.
std::size_t protectedShare(std::size_t capacity) {
  if (capacity < 2) return capacity;
  return capacity - std::max<std::size_t>(1, capacity / 4);
}

}  // namespace

// A capacity of 0 becomes 1, since create would otherwise call dropOldest on an empty list.
// protectedCapacity_ is computed from capacity_, which must stay declared before it.
SessionManager::SessionManager(std::chrono::milliseconds timeout, std::size_t capacity,
                               std::chrono::milliseconds probationTimeout)
    : timeout_(timeout),
      probationTimeout_(std::min(timeout, probationTimeout)),
      capacity_(capacity == 0 ? 1 : capacity),
      protectedCapacity_(protectedShare(capacity_)) {
  sessions_.reserve(capacity_);  // never rehashed under the lock while full
}

template <typename Released>
void SessionManager::dropOldest(Order& tier, Released& released) {
  auto oldest = sessions_.find(tier.back());
  released.push_back(std::move(oldest->second.session));
  sessions_.erase(oldest);
  tier.pop_back();
}

// Released sessions are destroyed after the lock is dropped: destroying a
// session releases its instances, which may take a while.
std::shared_ptr<Session> SessionManager::create() {
  std::vector<std::shared_ptr<Session>> released;
  auto session = std::make_shared<Session>(newSessionId());
  std::lock_guard lock(mutex_);
  while (sessions_.size() >= capacity_) dropOldest(probation_.empty() ? protected_ : probation_, released);
  probation_.push_front(session->id());
  sessions_.emplace(session->id(), Entry{session, Clock::now(), true, probation_.begin()});
  return session;
}

std::shared_ptr<Session> SessionManager::find(std::string_view id) {
  std::vector<std::shared_ptr<Session>> released;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end()) return nullptr;
  auto& entry = it->second;
  // Read under the lock, so that times of use follow list order, which sweep relies on to stop
  // early.
  const auto now = Clock::now();
  if (expired(entry, now)) {
    released.push_back(std::move(entry.session));
    // The list node goes first: the map erase destroys the entry that tierOf and position are read
    // from.
    tierOf(entry).erase(entry.position);
    sessions_.erase(it);
    return nullptr;
  }
  entry.lastUse = now;
  auto session = entry.session;
  if (entry.onProbation) {
    entry.onProbation = false;
    // splice keeps the node's iterator valid, so entry.position needs no update. The found session
    // is now in front and the limit is at least 1, so dropOldest cannot take it.
    protected_.splice(protected_.begin(), probation_, entry.position);
    while (protected_.size() > protectedCapacity_) dropOldest(protected_, released);
  } else {
    protected_.splice(protected_.begin(), protected_, entry.position);
  }
  return session;
}

bool SessionManager::close(std::string_view id) {
  std::shared_ptr<Session> released;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end()) return false;
  released = std::move(it->second.session);
  tierOf(it->second).erase(it->second.position);
  sessions_.erase(it);
  return true;
}

std::size_t SessionManager::sweep() {
  std::vector<std::shared_ptr<Session>> released;
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // Each tier's least recently used come last: stop at the first live one.
  for (auto* tier : {&probation_, &protected_}) {
    while (!tier->empty() && expired(sessions_.find(tier->back())->second, now)) dropOldest(*tier, released);
  }
  return released.size();
}

void SessionManager::clear() {
  // Takes over the whole map, so the sessions it holds are released after the unlock.
  std::unordered_map<std::string, Entry> released;
  std::lock_guard lock(mutex_);
  released.swap(sessions_);
  probation_.clear();
  protected_.clear();
}

std::size_t SessionManager::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::size_t SessionManager::probationSize() const {
  std::lock_guard lock(mutex_);
  return probation_.size();
}

}  // namespace korvo::platform::datasnap
