/*
 * Parks idle database attachments in one stack per key, behind a state object held through a
 * shared_ptr so that it can outlive the pool itself. One mutex guards the map, and detaching,
 * which talks to the server, happens after that mutex is released so that other threads are not
 * held up.
 */
#include "platform/firebird/attachment_pool.h"

#include "platform/firebird/attachment_pool_state.h"

namespace korvo::platform::firebird {

AttachmentPool::AttachmentPool(std::size_t maxIdle) : state_(std::make_shared<AttachmentPoolState>(maxIdle)) {}

AttachmentPool::~AttachmentPool() = default;

void AttachmentPool::clear() { state_->clear(); }

std::size_t AttachmentPool::idle() const { return state_->idle(); }

std::optional<client::Handle<Firebird::IAttachment>> AttachmentPoolState::take(const std::string& key) {
  std::lock_guard guard(lock_);
  auto found = idle_.find(key);
  // A key keeps its empty list after its last attachment is taken, so both cases mean that none
  // waits.
  if (found == idle_.end() || found->second.empty()) return std::nullopt;
  auto attachment = std::move(found->second.back());
  found->second.pop_back();
  return attachment;
}

void AttachmentPoolState::give(const std::string& key, client::Handle<Firebird::IAttachment> attachment) noexcept {
  {
    std::lock_guard guard(lock_);
    auto& waiting = idle_[key];
    // With maxIdle_ at 2, a third attachment under the same key falls through to detach().
    if (waiting.size() < maxIdle_) {
      waiting.push_back(std::move(attachment));
      return;
    }
  }
  detach(attachment);
}

void AttachmentPoolState::clear() noexcept {
  std::map<std::string, std::vector<client::Handle<Firebird::IAttachment>>> released;
  {
    std::lock_guard guard(lock_);
    released.swap(idle_);
  }
  for (auto& [key, attachments] : released) {
    for (auto& attachment : attachments) detach(attachment);
  }
}

std::size_t AttachmentPoolState::idle() const {
  std::lock_guard guard(lock_);
  std::size_t count = 0;
  for (const auto& [key, attachments] : idle_) count += attachments.size();
  return count;
}

void AttachmentPoolState::detach(client::Handle<Firebird::IAttachment>& attachment) noexcept {
  if (!attachment) return;
  client::Status status;
  attachment->detach(status.get());
  if (status.failed()) {
    // A failed detach leaves our reference alive, so it is released here; a successful one has
    // already dropped it.
    attachment.reset();
  } else {
    attachment.abandon();
  }
}

}  // namespace korvo::platform::firebird
