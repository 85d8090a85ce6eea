#include "platform/firebird/code_page.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/error.h"

namespace korvo::platform::firebird {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones map to themselves.
constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t decodeByte(unsigned char byte, CodePage codePage) {
  if (codePage == CodePage::windows1252 && byte >= 0x80 && byte <= 0x9F) {
    return kWindows1252High[byte - 0x80u];
  }
  return byte;
}

std::optional<unsigned char> encodeCharacter(char32_t character, CodePage codePage) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  if (codePage == CodePage::iso8859_1) {
    if (character <= 0xFF) return static_cast<unsigned char>(character);
    return std::nullopt;
  }
  if (character >= 0xA0 && character <= 0xFF) return static_cast<unsigned char>(character);
  auto it = std::find(kWindows1252High.begin(), kWindows1252High.end(), character);
  if (it == kWindows1252High.end()) return std::nullopt;
  return static_cast<unsigned char>(0x80 + (it - kWindows1252High.begin()));
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

// Decodes one character at `pos` and advances it; nullopt for an ill-formed
// sequence (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(pos + i) & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return value;
}

}  // namespace

CodePage parseCodePage(std::string_view name) {
  auto key = toAsciiUpper(name);
  if (key == "WIN1252" || key == "WINDOWS-1252" || key == "CP1252") return CodePage::windows1252;
  if (key == "ISO8859_1" || key == "ISO-8859-1" || key == "LATIN-1" || key == "LATIN1") {
    return CodePage::iso8859_1;
  }
  throw Error("Unknown ERP text code page '" + std::string(name) +
              "' (WIN1252 or ISO8859_1)");
}

std::string_view codePageName(CodePage codePage) {
  return codePage == CodePage::windows1252 ? "WIN1252" : "ISO8859_1";
}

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
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
      throw Error("The character '" + shown + "' (" + code + ") cannot be written in code page " +
                  std::string(codePageName(codePage)));
    }
    result += static_cast<char>(*byte);
  }
  return result;
}

bool isValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!nextUtf8(text, pos)) return false;
  }
  return true;
}

}  // namespace korvo::platform::firebird
