#include "platform/datasnap/session_manager.h"

#include <vector>

namespace korvo::platform::datasnap {

SessionManager::SessionManager(std::chrono::milliseconds timeout, std::size_t capacity)
    : timeout_(timeout), capacity_(capacity == 0 ? 1 : capacity) {}

// Released sessions are destroyed after the lock is dropped: destroying a
// session releases its instances, which may take a while.
std::shared_ptr<Session> SessionManager::create() {
  std::vector<std::shared_ptr<Session>> released;
  auto session = std::make_shared<Session>(newSessionId());
  std::lock_guard lock(mutex_);
  while (sessions_.size() >= capacity_) {
    auto oldest = sessions_.find(byRecency_.back());
    released.push_back(std::move(oldest->second.session));
    sessions_.erase(oldest);
    byRecency_.pop_back();
  }
  byRecency_.push_front(session->id());
  sessions_.emplace(session->id(), Entry{session, Clock::now(), byRecency_.begin()});
  return session;
}

std::shared_ptr<Session> SessionManager::find(std::string_view id) {
  std::shared_ptr<Session> released;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end()) return nullptr;
  const auto now = Clock::now();
  if (expired(it->second, now)) {
    released = std::move(it->second.session);
    byRecency_.erase(it->second.recency);
    sessions_.erase(it);
    return nullptr;
  }
  it->second.lastUse = now;
  byRecency_.splice(byRecency_.begin(), byRecency_, it->second.recency);
  return it->second.session;
}

bool SessionManager::close(std::string_view id) {
  std::shared_ptr<Session> released;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end()) return false;
  released = std::move(it->second.session);
  byRecency_.erase(it->second.recency);
  sessions_.erase(it);
  return true;
}

std::size_t SessionManager::sweep() {
  std::vector<std::shared_ptr<Session>> released;
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // The least recently used come last: stop at the first live one.
  while (!byRecency_.empty()) {
    auto it = sessions_.find(byRecency_.back());
    if (!expired(it->second, now)) break;
    released.push_back(std::move(it->second.session));
    sessions_.erase(it);
    byRecency_.pop_back();
  }
  return released.size();
}

void SessionManager::clear() {
  std::unordered_map<std::string, Entry> released;
  std::lock_guard lock(mutex_);
  released.swap(sessions_);
  byRecency_.clear();
}

std::size_t SessionManager::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

}  // namespace korvo::platform::datasnap
