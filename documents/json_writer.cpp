/*
 * Builds compact JSON text by appending to a string owned by the caller. JsonWriter holds a
 * reference to that string, which must outlive it, and one flag that says whether a comma is due.
 * Values and keys call separate first, append their token, then set the flag for what follows.
 * Strings, money and dates go through free functions that append a finished token without touching
 * the flag, so these also work without a writer.
 */
#include "documents/json_writer.h"

#include <array>
#include <charconv>

#include "documents/utf8.h"

namespace korvo::documents {
namespace {

// 0: copied as is; 'u': \u escape; any other: '\\' followed by that character.
constexpr std::array<char, 128> kAsciiEscapes = [] {
  std::array<char, 128> table{};
  for (int c = 0; c < 32; ++c) table[static_cast<std::size_t>(c)] = 'u';
  // These entries must come after the loop: BS, TAB, LF, FF and CR overwrite the 'u' it gave them,
  // while the other control characters keep it.
  table['"'] = '"';
  table['\\'] = '\\';
  table['/'] = '/';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  return table;
}();

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes exactly four hex digits, taken from the low 16 bits. A code point above 0xFFFF must be
// split into two units by the caller beforehand.
void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
  const char escape[] = {'\\',
                         'u',
                         kHexDigits[(codeUnit >> 12) & 0xF],
                         kHexDigits[(codeUnit >> 8) & 0xF],
                         kHexDigits[(codeUnit >> 4) & 0xF],
                         kHexDigits[codeUnit & 0xF]};
  out.append(escape, sizeof escape);
}

// Fills from the right, so a short value gets leading zeros: 75 at width 4 gives 0075. Width may
// be at most 8, the size of the buffer, and digits beyond the width are dropped.
void appendDigits(std::string& out, unsigned value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

void appendUnsigned(std::string& out, std::uint64_t value) {
  char digits[24];
  // The largest 64-bit value has 20 digits, so the buffer always suffices and the error code needs
  // no check.
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

// The flag is true after a complete value or a closed container, and false at the start, after an
// opening bracket and after a key. A key's value therefore follows its colon directly.
void JsonWriter::separate() {
  if (needsComma_) out_ += ',';
}

void JsonWriter::beginObject() {
  separate();
  out_ += '{';
  needsComma_ = false;
}

void JsonWriter::endObject() {
  out_ += '}';
  // The closed object is itself a value of the enclosing container, so the next sibling needs a
  // comma whatever the flag was inside.
  needsComma_ = true;
}

void JsonWriter::beginArray() {
  separate();
  out_ += '[';
  needsComma_ = false;
}

void JsonWriter::endArray() {
  out_ += ']';
  needsComma_ = true;
}

void JsonWriter::fieldKey(std::string_view fieldName) {
  separate();
  out_ += '"';
  // The field name must not be empty, since substr would throw std::out_of_range. The rest of the
  // name is copied without escaping.
  auto name = fieldName.substr(1);
  if (!name.empty()) {
    char first = name.front();
    out_ += first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    out_.append(name.substr(1));
  }
  out_.append("\":", 2);
  needsComma_ = false;
}

void JsonWriter::key(std::string_view name) {
  separate();
  out_ += '"';
  out_.append(name);
  out_.append("\":", 2);
  needsComma_ = false;
}

void JsonWriter::null() {
  separate();
  out_.append("null", 4);
  needsComma_ = true;
}

void JsonWriter::boolean(bool value) {
  separate();
  if (value) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
  needsComma_ = true;
}

void JsonWriter::integer(std::int64_t value) {
  separate();
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
  needsComma_ = true;
}

void JsonWriter::money(Money value) {
  separate();
  appendMoney(out_, value);
  needsComma_ = true;
}

void JsonWriter::text(std::string_view utf8) {
  separate();
  appendJsonString(out_, utf8);
  needsComma_ = true;
}

void JsonWriter::dateTime(const DateTime& value) {
  separate();
  appendDateTime(out_, value);
  needsComma_ = true;
}

std::string memberNameOf(std::string_view fieldName) {
  std::string out;
  JsonWriter(out).fieldKey(fieldName);
  // The writer produced a quote, the name, a quote and a colon. Skipping the first character and
  // taking three fewer than the total leaves the bare name.
  return out.substr(1, out.size() - 3);
}

void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Copy the longest run that needs no escape in one append.
    std::size_t run = i;
    while (run < utf8.size()) {
      const auto c = static_cast<unsigned char>(utf8[run]);
      if (c >= 128 || kAsciiEscapes[c] != 0) break;
      ++run;
    }
    out.append(utf8.data() + i, run - i);
    i = run;
    if (i == utf8.size()) break;

    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 128) {
      const char escape = kAsciiEscapes[c];
      // 'u' can only be the marker here, as no character in the table has 'u' as its two-character
      // escape.
      if (escape == 'u') {
        appendUnicodeEscape(out, c);
      } else {
        out += '\\';
        out += escape;
      }
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const auto length = decodeUtf8(utf8, i, codePoint);
    if (length == 0) {
      appendUnicodeEscape(out, 0xFFFD);
      // Advancing by a single byte lets decoding resume at the next one, so a valid character
      // after a bad byte is kept.
      ++i;
    } else if (codePoint > 0xFFFF) {
      // UTF-16 surrogate pair: the upper ten bits of the offset go into the first unit, the lower
      // ten into the second. U+1F600 has offset 0xF600 and gives D83D, DE00.
      codePoint -= 0x10000;
      appendUnicodeEscape(out, 0xD800 + (codePoint >> 10));
      appendUnicodeEscape(out, 0xDC00 + (codePoint & 0x3FF));
      i += length;
    } else {
      appendUnicodeEscape(out, codePoint);
      i += length;
    }
  }
  out += '"';
}

void appendMoney(std::string& out, Money value) {
  const auto units = value.units();
  // Subtracting in unsigned arithmetic also works for the smallest 64-bit value, whose negation
  // would overflow a signed integer.
  auto magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);

  // General format keeps 15 significant digits; an amount has up to 19
  // (15 whole and 4 decimal), so round the excess away, half away from zero.
  constexpr int kSignificantDigits = 15;
  int digits = 1;
  for (auto rest = magnitude; rest >= 10; rest /= 10) ++digits;
  if (digits > kSignificantDigits) {
    // Example: 1234567890123456 units have 16 digits, so the divisor is 10. The remainder 6 rounds
    // the kept part up to 123456789012346, and the text is 123456789012.346.
    std::uint64_t divisor = 1;
    for (int i = kSignificantDigits; i < digits; ++i) divisor *= 10;
    auto kept = magnitude / divisor;
    // Half away from zero, unless that leaves the range of Money: the text must read back.
    const auto limit = units < 0 ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude % divisor >= (divisor + 1) / 2 && (kept + 1) * divisor <= limit) ++kept;
    magnitude = kept * divisor;
  }

  if (units < 0 && magnitude != 0) out += '-';
  appendUnsigned(out, magnitude / static_cast<std::uint64_t>(Money::kScale));
  auto fraction = static_cast<unsigned>(magnitude % static_cast<std::uint64_t>(Money::kScale));
  if (fraction != 0) {
    // The fraction starts as four implied digits, and each trailing zero removed shortens the
    // width with it. 5000 becomes 5 at width 1 (.5), while 500 becomes 5 at width 2 (.05).
    int width = 4;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --width;
    }
    out += '.';
    appendDigits(out, fraction, width);
  }
}

void appendDateTime(std::string& out, const DateTime& value) {
  // Only a real calendar date of years 1 to 9999 fits the form; anything else
  // can only come from a programming error and is written as the zero date.
  const DateTime& date = value.isValid() && value.year >= 1 && value.year <= 9999 ? value : DateTime{};
  // Two quotes and 24 characters of date. The fixed positions below fill each byte, and there is
  // no terminator, so the append passes the size.
  char text[26];
  auto put = [&text](int at, int number, int width) {
    for (int i = width - 1; i >= 0; --i) {
      text[at + i] = static_cast<char>('0' + number % 10);
      number /= 10;
    }
  };
  text[0] = '"';
  put(1, date.year, 4);
  text[5] = '-';
  put(6, date.month, 2);
  text[8] = '-';
  put(9, date.day, 2);
  text[11] = 'T';
  put(12, date.hour, 2);
  text[14] = ':';
  put(15, date.minute, 2);
  text[17] = ':';
  put(18, date.second, 2);
  text[20] = '.';
  put(21, date.millisecond, 3);
  text[24] = 'Z';
  text[25] = '"';
  out.append(text, sizeof text);
}

}  // namespace korvo::documents
