#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/file.h"
#include "util/enum_sistema.h"

namespace korvo::util {

// How the log is written: the timestamp's separators (the machine's regional
// ones), and the permissions of a file the writer creates; a file that exists
// keeps its own. Group-readable, not world-readable: the lines name ERP paths
// and carry peers' error texts.
struct LogFormat {
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  unsigned fileMode = 0640;
};

// The text log of one system of the family, in a file beside its executable.
//
// The file always holds exactly the lines written since the writer was made
// (or since the last size reset), each followed by CR LF:
//   "dd/mm/yyyy hh:mm:ss -> message"
// with the message's control characters escaped (\r, \n, \t, \xHH), so that
// every entry is one line whatever a caller sent, and the message cut to its
// first 254 bytes, never inside a character or an escape. The first line of a writer
// replaces whatever an earlier run left; once the file on disk has grown past
// 1,024,000 bytes the next line starts it afresh.
//
// While the path still names the file this writer last wrote, unchanged, a
// line is appended to it through the descriptor kept open; otherwise (after a failed write, or when someone else
// changed the file) the whole line list is written again. Either way, after each call the file equals the line list.
//
// A write that fails is reported once through the WarningSink, and again only
// after a write has succeeded in between.
//
// Registra never raises and may be called from any thread; one lock orders
// the calls, so lines are never interleaved, lost or reordered.
//
// Each call counts once, for the operator's metrics: as written when its own
// write reached the file, as failed otherwise (a failed line that a later
// write carries to the file stays counted as failed).
class TLogKorvo {
 public:
  static constexpr std::uintmax_t kMaxFileSize = 1'024'000;
  static constexpr std::size_t kMaxMessageLength = 254;

  using Format = LogFormat;
  using Clock = std::function<DateTime()>;
  // Told, once per run of failures, that the file cannot be written; by
  // default standard error, which is the journal under systemd.
  using WarningSink = std::function<void(std::string_view)>;
  static void warnOnStandardError(std::string_view warning);

  // `directory` ends with a path separator; nothing is read or written yet.
  TLogKorvo(std::string directory, TEnumSistema sistema, Format format = {}, Clock clock = DateTime::now,
            WarningSink warningSink = warnOnStandardError);

  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  void Registra(std::string_view value) noexcept;

  // The calls of Registra so far, by outcome.
  struct Counts {
    std::uint64_t written = 0;
    std::uint64_t failed = 0;
  };
  // Each count is read on its own; the two may be one call apart.
  Counts counts() const noexcept;

  const std::filesystem::path& path() const { return path_; }

  // The timestamp text of a line, in the writer's format.
  static std::string stamp(const DateTime& moment, const Format& format);
  // The message as the line shows it: control characters escaped, then its
  // first 254 bytes, never ending inside a UTF-8 sequence or an escape.
  static std::string messageOfLine(std::string_view value);

 private:
  // Whether the line reached the file.
  bool writeLine(std::string_view value);

  const std::filesystem::path path_;  // directory + file name, nothing in between
  const Format format_;
  const Clock clock_;
  const WarningSink warningSink_;

  std::mutex lock_;
  std::string lines_;  // the line list, each line with its CR LF
  // The file of our last successful write, kept open so that a line costs
  // one look at the path and one write.
  platform::FileDescriptor file_;
  // What that file looked like right after the write; empty when it no
  // longer matches the line list.
  std::optional<platform::FileStamp> lastStamp_;
  // Whether the current run of failed writes was already reported.
  bool failureWarned_ = false;
  // Outside the lock, so that metrics never wait on a slow disk.
  std::atomic<std::uint64_t> written_ = 0;
  std::atomic<std::uint64_t> failed_ = 0;
};

}  // namespace korvo::util
