/*
 * Converts text between UTF-8 and two single-byte code pages, one character at a time. Both
 * directions keep ASCII unchanged and share one table for the Windows-1252 range 0x80 to 0x9F:
 * decoding indexes it, encoding searches it. Decoding accepts every byte, while encoding stops
 * with an error at the first ill-formed sequence or character that has no byte.
 */
#include "platform/firebird/code_page.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/error.h"
#include "platform/utf8.h"

namespace korvo::platform::firebird {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones map to themselves.
constexpr std::array<char32_t, 32> kWindows1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside the table a byte's value is its code point, which holds for the whole of Latin-1 and for
// Windows-1252 from 0xA0 up.
char32_t decodeByte(unsigned char byte, CodePage codePage) {
  if (codePage == CodePage::windows1252 && byte >= 0x80 && byte <= 0x9F) {
    return kWindows1252High[byte - 0x80u];
  }
  return byte;
}

std::optional<unsigned char> encodeCharacter(char32_t character, CodePage codePage) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  if (codePage == CodePage::latin1) {
    if (character <= 0xFF) return static_cast<unsigned char>(character);
    return std::nullopt;
  }
  if (character >= 0xA0 && character <= 0xFF) return static_cast<unsigned char>(character);
  // The position in the table gives the byte: U+0153 stands at index 28, so it becomes 0x9C.
  // U+0080 is absent, as byte 0x80 belongs to the euro sign, and yields nullopt.
  auto it = std::find(kWindows1252High.begin(), kWindows1252High.end(), character);
  if (it == kWindows1252High.end()) return std::nullopt;
  return static_cast<unsigned char>(0x80 + (it - kWindows1252High.begin()));
}

// Decodes one character at `pos` and advances it; nullopt for an ill-formed
// sequence.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos) {
  char32_t value = 0;
  const auto length = decodeUtf8(text, pos, value);
  // pos stays put on failure, so a caller must stop there or it would read the same bytes again.
  if (length == 0) return std::nullopt;
  pos += length;
  return value;
}

}  // namespace

CodePage parseCodePage(std::string_view name) {
  auto key = toAsciiUpper(name);
  if (key == "WIN1252" || key == "WINDOWS-1252" || key == "CP1252") return CodePage::windows1252;
  if (key == "ISO8859_1" || key == "ISO-8859-1" || key == "LATIN-1" || key == "LATIN1") {
    return CodePage::latin1;
  }
  throw Error("Unknown ERP text code page '" + std::string(name) + "' (WIN1252 or ISO8859_1)");
}

std::string_view codePageName(CodePage codePage) { return codePage == CodePage::windows1252 ? "WIN1252" : "ISO8859_1"; }

std::string decodeCodePage(std::string_view bytes, CodePage codePage) {
  std::string result;
  result.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      result += c;
    } else {
      appendUtf8(result, decodeByte(byte, codePage));
    }
  }
  return result;
}

std::string encodeCodePage(std::string_view utf8, CodePage codePage) {
  std::string result;
  // Enough for the whole result, since each character takes at least one byte of UTF-8 and yields
  // exactly one.
  result.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto offset = pos;
    auto character = nextUtf8(utf8, pos);
    if (!character) {
      throw Error("Text is not valid UTF-8 (byte " + std::to_string(offset) + ")");
    }
    auto byte = encodeCharacter(*character, codePage);
    if (!byte) {
      std::string shown;
      appendUtf8(shown, *character);
      char code[16];
      // Pads to at least four hex digits, so 0x142 prints as U+0142; the longest code point,
      // U+10FFFF, fits the buffer.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
      throw Error("The character '" + shown + "' (" + code + ") cannot be written in code page " +
                  std::string(codePageName(codePage)));
    }
    result += static_cast<char>(*byte);
  }
  return result;
}

}  // namespace korvo::platform::firebird
