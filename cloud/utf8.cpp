/*
 * Decodes, checks and repairs UTF-8 one sequence at a time. Both whole-text functions advance by
 * the length decodeUtf8 returns; at a 0 the check stops, while the repair substitutes one byte and
 * goes on.
 */
#include "cloud/utf8.h"

namespace korvo::cloud {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// `at` must be below text.size(), since the lead byte is read unchecked. After a return of 0,
// codePoint is not to be used.
std::size_t decodeUtf8(std::string_view text, std::size_t at, unsigned& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t left = text.size() - at;
  auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, so leaving them out spares this branch a later
  // range check.
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !isContinuation(byteAt(1))) return 0;
    codePoint = (lead & 0x1Fu) << 6 | (byteAt(1) & 0x3Fu);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !isContinuation(byteAt(1)) || !isContinuation(byteAt(2))) return 0;
    codePoint = (lead & 0x0Fu) << 12 | (byteAt(1) & 0x3Fu) << 6 | (byteAt(2) & 0x3Fu);
    if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !isContinuation(byteAt(1)) || !isContinuation(byteAt(2)) || !isContinuation(byteAt(3))) {
      return 0;
    }
    codePoint = (lead & 0x07u) << 18 | (byteAt(1) & 0x3Fu) << 12 | (byteAt(2) & 0x3Fu) << 6 | (byteAt(3) & 0x3Fu);
    // F4 90 80 80 passes the byte tests but gives 0x110000, and is rejected here.
    if (codePoint < 0x10000 || codePoint > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

bool isWellFormedUtf8(std::string_view text) {
  unsigned codePoint = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto length = decodeUtf8(text, at, codePoint);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string repairUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size() + 16);
  unsigned codePoint = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto length = decodeUtf8(text, at, codePoint);
    if (length == 0) {
      repaired.append("\xEF\xBF\xBD");
      // Skips a single byte so that a valid one after it survives: E2 82 41 becomes two U+FFFD and
      // "A".
      ++at;
    } else {
      repaired.append(text.substr(at, length));
      at += length;
    }
  }
  return repaired;
}

}  // namespace korvo::cloud
