#include "platform/journal.h"

// Entries come from every part of the program through one function; the
// location of that function would only mislead.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>

#include "platform/journal_queue.h"

namespace korvo::platform {
namespace {

// Entries queued for journald beyond which new ones are dropped: a few
// seconds of a busy store's calls.
constexpr std::size_t kQueueCapacity = 4096;

// Whether `text` is one whole decimal number, stored in `value`.
bool wholeNumber(std::string_view text, std::uint64_t& value) {
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

void sendToJournald(const JournalEntry& entry) noexcept {
  try {
    std::array<std::string, 5> fields;
    std::size_t count = 0;
    auto add = [&](std::string_view name, std::string_view value) {
      fields[count] = std::string(name) + "=" + std::string(value);
      ++count;
    };
    add("MESSAGE", entry.message);
    add("PRIORITY", std::to_string(static_cast<int>(entry.priority)));
    add("SYSLOG_IDENTIFIER", entry.identifier);
    if (!entry.method.empty()) add("KORVO_METHOD", entry.method);
    if (!entry.station.empty()) add("KORVO_STATION", entry.station);
    std::array<iovec, fields.size()> vectors{};
    for (std::size_t i = 0; i < count; ++i) vectors[i] = {fields[i].data(), fields[i].size()};
    sd_journal_sendv(vectors.data(), static_cast<int>(count));
  } catch (...) {
    // Out of memory: the entry is lost, the log file still has the line.
  }
}

bool journalStreamNames(std::string_view journalStream, std::uint64_t device, std::uint64_t inode) noexcept {
  const auto colon = journalStream.find(':');
  if (colon == std::string_view::npos) return false;
  std::uint64_t streamDevice = 0;
  std::uint64_t streamInode = 0;
  return wholeNumber(journalStream.substr(0, colon), streamDevice) &&
         wholeNumber(journalStream.substr(colon + 1), streamInode) && streamDevice == device && streamInode == inode;
}

bool standardErrorIsJournal() noexcept {
  const char* journalStream = std::getenv("JOURNAL_STREAM");
  struct stat status {};
  return journalStream && ::fstat(STDERR_FILENO, &status) == 0 &&
         journalStreamNames(journalStream, status.st_dev, status.st_ino);
}

JournalSender journalSenderOfThisProcess() {
  if (!standardErrorIsJournal()) return {};
  return queuedJournalSender(sendToJournald, kQueueCapacity);
}

Journal::Journal(std::string identifier, JournalSender sender)
    : identifier_(std::move(identifier)), sender_(std::move(sender)) {}

void Journal::setStation(std::string station) {
  std::lock_guard guard(lock_);
  station_ = std::move(station);
}

void Journal::send(std::string_view message, JournalPriority priority, std::string_view method) const noexcept {
  if (!sender_) return;
  try {
    JournalEntry entry{identifier_, std::string(message), priority, std::string(method), {}};
    {
      std::lock_guard guard(lock_);
      entry.station = station_;
    }
    sender_(entry);
  } catch (...) {
    // The log file has the line; the journal may miss it.
  }
}

}  // namespace korvo::platform
