#include "platform/journal_queue.h"

#include <memory>

namespace korvo::platform {

JournalQueue::JournalQueue(JournalSender sender, std::size_t capacity)
    : sender_(std::move(sender)), capacity_(capacity), thread_([this](std::stop_token stop) { run(stop); }) {}

bool JournalQueue::push(const JournalEntry& entry) noexcept {
  if (!enqueue(entry)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ready_.notify_one();
  return true;
}

bool JournalQueue::enqueue(const JournalEntry& entry) noexcept {
  try {
    std::lock_guard guard(lock_);
    if (waiting_.size() >= capacity_) return false;
    waiting_.push_back(entry);
    return true;
  } catch (...) {
    return false;
  }
}

void JournalQueue::run(std::stop_token stop) {
  std::unique_lock lock(lock_);
  // After a stop the wait no longer blocks: what is waiting is sent, then the thread ends.
  while (ready_.wait(lock, stop, [this] { return !waiting_.empty(); })) {
    const auto entry = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    try {
      sender_(entry);
    } catch (...) {
      // One entry lost; the next ones still go.
    }
    lock.lock();
  }
}

JournalSender queuedJournalSender(JournalSender sender, std::size_t capacity) {
  auto queue = std::make_shared<JournalQueue>(std::move(sender), capacity);
  return {[queue](const JournalEntry& entry) { queue->push(entry); }, [queue] { return queue->droppedEntries(); }};
}

}  // namespace korvo::platform
