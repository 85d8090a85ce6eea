/*
 * Strict UTF-8 decoding and encoding on byte strings. decodeUtf8 judges one sequence, and both the
 * check and the repair walk a text by the length it returns, so they agree on what is well formed.
 * appendUtf8 goes the other way and does not check its code point. No state is kept between calls.
 */
#include "platform/utf8.h"

namespace korvo::platform {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The caller must keep at below text.size(), because the lead byte is read before any length
// check.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t left = text.size() - at;
  auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // Lead bytes C0, C1 and F5 to FF begin only overlong or out-of-range forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    // The length test comes first, so a sequence cut off by the end of the text gives 0 and byteAt
    // never reads past it.
    if (left < 2 || !isContinuation(byteAt(1))) return 0;
    // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    codePoint = (lead & 0x1Fu) << 6 | (byteAt(1) & 0x3Fu);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !isContinuation(byteAt(1)) || !isContinuation(byteAt(2))) return 0;
    codePoint = (lead & 0x0Fu) << 12 | (byteAt(1) & 0x3Fu) << 6 | (byteAt(2) & 0x3Fu);
    // E0 80 80 passes the byte tests but decodes to 0, an overlong form; ED A0 80 decodes to the
    // surrogate D800.
    if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !isContinuation(byteAt(1)) || !isContinuation(byteAt(2)) || !isContinuation(byteAt(3))) {
      return 0;
    }
    codePoint = (lead & 0x07u) << 18 | (byteAt(1) & 0x3Fu) << 12 | (byteAt(2) & 0x3Fu) << 6 | (byteAt(3) & 0x3Fu);
    // F4 90 80 80 decodes to 0x110000, just past the limit.
    if (codePoint < 0x10000 || codePoint > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

bool isWellFormedUtf8(std::string_view text) {
  char32_t codePoint = 0;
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
  char32_t codePoint = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto length = decodeUtf8(text, at, codePoint);
    if (length == 0) {
      repaired.append("\xEF\xBF\xBD");
      // Skipping a single byte keeps a good character after a broken lead: C3 41 becomes U+FFFD
      // and then "A".
      ++at;
    } else {
      repaired.append(text.substr(at, length));
      at += length;
    }
  }
  return repaired;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace korvo::platform
