/*
 * Converts bytes to Base64 text and back. The encoder indexes one alphabet constant, and the
 * decoder uses a reverse table computed from it at compile time, so both directions share the same
 * digits. Both gather 24 bits in a 32-bit integer, three bytes against four digits, and treat a
 * shorter last group after the loop. Decoding gives either the whole result or nullopt, never the
 * part read so far.
 */
#include "platform/base64.h"

#include <array>

namespace korvo {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decodingTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kDecoding = decodingTable();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Through unsigned char, since a negative char would sign-extend and overwrite the neighbouring
// bytes of the group.
std::uint32_t byteAt(std::string_view bytes, std::size_t index) { return static_cast<unsigned char>(bytes[index]); }

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto group = (byteAt(bytes, i) << 16) | (byteAt(bytes, i + 1) << 8) | byteAt(bytes, i + 2);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  if (const auto rest = bytes.size() - i; rest > 0) {
    // Missing bytes count as zero bits: the single byte 0x4D gives the digits 19 and 16, so
    // "TQ==".
    auto group = byteAt(bytes, i) << 16;
    if (rest == 2) group |= byteAt(bytes, i + 1) << 8;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::string encodeBase64(std::span<const std::uint8_t> bytes) {
  return encodeBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> decodeBase64(std::string_view text, Base64Blanks blanks) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int digits = 0;
  int padding = 0;
  for (char c : text) {
    if (blanks == Base64Blanks::skipped && isBlank(c)) continue;
    // Counted rather than ending the loop, so that later characters are still checked and the
    // total can be matched with the digits left over.
    if (c == '=') {
      ++padding;
      continue;
    }
    const auto value = kDecoding[static_cast<unsigned char>(c)];
    if (value < 0 || padding > 0) return std::nullopt;  // a foreign sign, or a digit after padding
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++digits == 4) {
      // Each cast keeps only the low 8 bits, so the higher bytes need no mask.
      bytes += static_cast<char>(group >> 16);
      bytes += static_cast<char>(group >> 8);
      bytes += static_cast<char>(group);
      group = 0;
      digits = 0;
    }
  }
  // A final group of 2 or 3 digits is completed by 2 or 1 padding signs.
  if (digits == 0 && padding == 0) return bytes;
  // Two digits hold 12 bits: the upper 8 are the byte, the low 4 are dropped.
  if (digits == 2 && padding == 2) {
    bytes += static_cast<char>(group >> 4);
    return bytes;
  }
  if (digits == 3 && padding == 1) {
    bytes += static_cast<char>(group >> 10);
    bytes += static_cast<char>(group >> 2);
    return bytes;
  }
  // Reached by a lone last digit, missing or surplus padding, and padding after a complete group,
  // as in "TWFu=".
  return std::nullopt;
}

}  // namespace korvo
