#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/journal_entry.h"

namespace korvo::platform {

// Hands journal entries to a sender on a thread of its own, in the order
// they came, so that a sender that waits (journald's socket full) never
// holds the caller. Past `capacity` entries waiting, new ones are dropped.
// Destruction sends what is still waiting, then ends the thread.
class JournalQueue {
 public:
  JournalQueue(JournalSender sender, std::size_t capacity);
  ~JournalQueue() = default;  // the thread, declared last, ends first
  JournalQueue(const JournalQueue&) = delete;
  JournalQueue& operator=(const JournalQueue&) = delete;

  // False when the entry was dropped: the queue was full (or memory short).
  bool push(const JournalEntry& entry) noexcept;

  // Entries dropped so far: every push that returned false.
  std::uint64_t droppedEntries() const noexcept { return dropped_.load(std::memory_order_relaxed); }

 private:
  // False when the queue is full or memory is short.
  bool enqueue(const JournalEntry& entry) noexcept;
  void run(std::stop_token stop);

  const JournalSender sender_;
  const std::size_t capacity_;
  std::mutex lock_;
  std::condition_variable_any ready_;
  std::deque<JournalEntry> waiting_;
  std::atomic<std::uint64_t> dropped_{0};
  std::jthread thread_;
};

// A sender that hands entries to a JournalQueue of its own in front of
// `sender`, and counts what that queue dropped. Its copies share the queue;
// the last one to go sends what is still waiting.
JournalSender queuedJournalSender(JournalSender sender, std::size_t capacity);

}  // namespace korvo::platform
