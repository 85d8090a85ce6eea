#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/journal.h"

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

 private:
  void run(std::stop_token stop);

  const JournalSender sender_;
  const std::size_t capacity_;
  std::mutex lock_;
  std::condition_variable_any ready_;
  std::deque<JournalEntry> waiting_;
  std::jthread thread_;
};

}  // namespace korvo::platform
