#include "util/log_korvo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/file.h"

namespace korvo::util {

TLogKorvo::TLogKorvo(std::string directory, TEnumSistema sistema, Format format, Clock clock, WarningSink warningSink)
    : path_(directory + arquivoLogSistema(sistema)),
      format_(std::move(format)),
      clock_(std::move(clock)),
      warningSink_(std::move(warningSink)) {}

void TLogKorvo::warnOnStandardError(std::string_view warning) { std::cerr << warning << std::endl; }

std::string TLogKorvo::stamp(const DateTime& moment, const Format& format) {
  return dayMonthYearTimeText(moment, format.dateSeparator, format.timeSeparator);
}

namespace {

// How a byte of a message is written into the line: a control character as
// an escape (a caller's CR LF must never start a line of its own, and ESC
// must never reach an operator's terminal), anything else as itself.
std::string_view knownEscape(unsigned char byte) {
  switch (byte) {
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    default:
      return {};
  }
}

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape of a whole UTF-8 character that some viewers take as a line
// break or a terminal command: the C1 controls (NEL, CSI, ...) and the line
// and paragraph separators; empty for any other character.
std::string unicodeEscape(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  unsigned codePoint = 0;
  if (character.size() == 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
    codePoint = byte(1);
  } else if (character.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) {
    codePoint = 0x2000u + byte(2) - 0x80u;
  } else {
    return {};
  }
  return {'\\',
          'u',
          kHexDigits[(codePoint >> 12) & 0xF],
          kHexDigits[(codePoint >> 8) & 0xF],
          kHexDigits[(codePoint >> 4) & 0xF],
          kHexDigits[codePoint & 0xF]};
}

// Bytes of the UTF-8 character that `lead` begins, 1 for a byte that
// begins none (such bytes are cut like single characters).
std::size_t characterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string TLogKorvo::messageOfLine(std::string_view value) {
  // Every piece adds at least one byte, so the loop stops within 254 pieces
  // however long the input is.
  std::string message;
  message.reserve(std::min(value.size(), kMaxMessageLength));
  // Whole pieces only: an escape or a character that would not fit is left out.
  auto fits = [&](std::string_view piece) {
    if (message.size() + piece.size() > kMaxMessageLength) return false;
    message += piece;
    return true;
  };
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (isControl(byte)) {
      const char hex[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      const auto known = knownEscape(byte);
      if (!fits(known.empty() ? std::string_view(hex, sizeof hex) : known)) break;
      ++i;
      continue;
    }
    // A lead byte takes the continuation bytes that follow it, as many as it announces.
    std::size_t end = i + 1;
    while (end < value.size() && end < i + characterLength(byte) &&
           (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) {
      ++end;
    }
    // A character cut off by the input's own end is shown as far as it goes.
    const auto character = value.substr(i, end - i);
    const auto escaped = unicodeEscape(character);
    if (!fits(escaped.empty() ? character : std::string_view(escaped))) break;
    i = end;
  }
  return message;
}

void TLogKorvo::Registra(std::string_view value) noexcept {
  bool lineWritten = false;
  try {
    std::lock_guard guard(lock_);
    lineWritten = writeLine(value);
  } catch (...) {
    // The log must never take its caller down; the line stays in the list
    // when it got that far and reaches the file with the next good write.
  }
  (lineWritten ? written_ : failed_).fetch_add(1, std::memory_order_relaxed);
}

TLogKorvo::Counts TLogKorvo::counts() const noexcept {
  return {written_.load(std::memory_order_relaxed), failed_.load(std::memory_order_relaxed)};
}

bool TLogKorvo::writeLine(std::string_view value) {
  const auto& logPath = path();
  auto current = platform::fileStamp(logPath);
  if (current && current->size > kMaxFileSize) {
    lines_.clear();
    platform::removeFile(logPath);
    current.reset();
    lastStamp_.reset();
  }

  std::string line = stamp(clock_(), format_);
  line += " -> ";
  line += messageOfLine(value);
  line += "\r\n";
  lines_ += line;

  // Appended through the open file while the path still names it, as we last
  // left it; otherwise (after a failed write, a reset, a move, or when
  // someone else changed it) the file at the path is written whole.
  const bool ours = lastStamp_ && current == lastStamp_;
  lastStamp_.reset();
  bool lineWritten = ours && platform::appendToFile(file_, line);
  if (!lineWritten) {
    file_ = platform::writeWholeFile(logPath, lines_, format_.fileMode);
    lineWritten = file_.valid();
  }
  if (!lineWritten) {
    const int error = errno;
    if (!failureWarned_ && warningSink_) {
      failureWarned_ = true;
      warningSink_("The log " + logPath.string() + " cannot be written (" + std::strerror(error) +
                   "); its lines are kept and written once it can be");
    }
    return false;
  }
  failureWarned_ = false;
  // The stamp counts only when the file holds exactly the line list.
  if (auto after = platform::fileStamp(file_); after && after->size == lines_.size()) lastStamp_ = after;
  return true;
}

}  // namespace korvo::util
