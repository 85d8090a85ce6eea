#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace korvo::platform {

// Syslog priorities, as the journal's PRIORITY field takes them.
enum class JournalPriority { error = 3, warning = 4, info = 6 };

// One structured journal entry. An empty method or station leaves its field out.
struct JournalEntry {
  std::string identifier;  // SYSLOG_IDENTIFIER
  std::string message;     // MESSAGE
  JournalPriority priority = JournalPriority::info;
  std::string method;   // KORVO_METHOD
  std::string station;  // KORVO_STATION

  bool operator==(const JournalEntry&) const = default;
};

// Hands an entry to the journal; it may throw, the Journal catches. Any
// callable taking an entry is one. A sender that drops entries rather than
// hold its caller (see queuedJournalSender) also counts them, since the
// journal itself never sees what it lost.
class JournalSender {
 public:
  using Send = std::function<void(const JournalEntry&)>;
  using DroppedCount = std::function<std::uint64_t()>;

  JournalSender() = default;
  // Implicit, so that a lambda passes wherever a sender is asked for.
  template <typename Callable>
    requires(std::is_invocable_v<Callable&, const JournalEntry&> && !std::is_same_v<Callable, JournalSender>)
  JournalSender(Callable send) : send_(std::move(send)) {}
  JournalSender(Send send, DroppedCount dropped) : send_(std::move(send)), dropped_(std::move(dropped)) {}

  void operator()(const JournalEntry& entry) const { send_(entry); }
  explicit operator bool() const noexcept { return static_cast<bool>(send_); }

  // Entries dropped so far; always 0 for a sender that never drops.
  std::uint64_t droppedEntries() const { return dropped_ ? dropped_() : 0; }

 private:
  Send send_;
  DroppedCount dropped_;
};

}  // namespace korvo::platform
