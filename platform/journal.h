#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/journal_entry.h"

namespace korvo::platform {

// Sends the entry through sd_journal_sendv, on the caller's thread; the
// journal's refusal is dropped, since the log file holds the line anyway.
void sendToJournald(const JournalEntry& entry) noexcept;

// Whether a JOURNAL_STREAM value ("device:inode", decimal) names the file
// with that device and inode.
bool journalStreamNames(std::string_view journalStream, std::uint64_t device, std::uint64_t inode) noexcept;

// Whether standard error is the journal stream systemd gave the process.
// JOURNAL_STREAM rather than INVOCATION_ID: both are inherited by whatever
// the unit starts, but only the device and inode tell that the stream is
// still ours, and a unit whose output an operator sent elsewhere
// (StandardError=null, a file) is left out of the journal as asked.
bool standardErrorIsJournal() noexcept;

// The sender for this process: sd_journal_sendv on a thread of its own when
// standard error is the journal, so that a stalled journald never holds a
// caller; none otherwise.
JournalSender journalSenderOfThisProcess();

// The journal side of a log: every line sent as one entry with the
// process's identifier and the station it currently serves. Without a
// sender nothing is sent.
class Journal {
 public:
  Journal(std::string identifier, JournalSender sender);

  // Whether send does anything, so that callers can skip preparing a line.
  bool enabled() const noexcept { return static_cast<bool>(sender_); }

  // The station later entries name; empty for none.
  void setStation(std::string station);

  // Never raises and never reaches the caller with the sender's errors: a
  // log line must not fail what it reports.
  void send(std::string_view message, JournalPriority priority, std::string_view method) const noexcept;

  // Entries the sender dropped rather than hold a caller (see JournalSender).
  std::uint64_t droppedEntries() const { return sender_.droppedEntries(); }

 private:
  const std::string identifier_;
  const JournalSender sender_;
  mutable std::mutex lock_;  // the station changes while calls log
  std::string station_;
};

}  // namespace korvo::platform
