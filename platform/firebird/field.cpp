/*
 * Turns the raw bytes of one result column into text, a whole number, money or a date-time. The
 * constructor settles NULL once by leaving value_ null. The converting methods test that first and
 * then switch on the column's SQL type, so the private loaders behind them may assume that a value
 * is there. A type for which a conversion has no case ends in cannotRead, which throws.
 */
#include "platform/firebird/field.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/error.h"
#include "platform/firebird/client.h"
#include "platform/firebird/firebird_time.h"

namespace korvo::platform::firebird {
namespace {

// Firebird's character-set numbers.
constexpr unsigned kCharSetNone = 0;
constexpr unsigned kCharSetOctets = 1;
constexpr unsigned kCharSetAscii = 2;
constexpr unsigned kCharSetUnicodeFss = 3;
constexpr unsigned kCharSetUtf8 = 4;
constexpr unsigned kCharSetLatin1 = 21;
constexpr unsigned kCharSetWin1252 = 53;
constexpr int kTextBlob = 1;

// Copies the bytes out instead of casting the pointer, so a value can be read at any offset
// without breaking alignment or aliasing rules.
template <typename T>
T load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// ASCII and character sets not listed here are decoded with the ERP code page, just like NONE and
// OCTETS.
std::string decodeText(std::string_view bytes, unsigned charSet, CodePage erpCodePage) {
  switch (charSet) {
    case kCharSetUtf8:
    case kCharSetUnicodeFss:
      return std::string(bytes);
    case kCharSetLatin1:
      return decodeCodePage(bytes, CodePage::latin1);
    case kCharSetWin1252:
      return decodeCodePage(bytes, CodePage::windows1252);
    case kCharSetNone:
    case kCharSetOctets:
    case kCharSetAscii:
    default:
      return decodeCodePage(bytes, erpCodePage);
  }
}

// A multi-byte CHAR(n) arrives padded to its byte length; it keeps n characters.
std::string trimMultiBytePadding(std::string text, std::size_t characters) {
  // All trailing blanks go first, then the text is filled up again by characters. A UTF8 CHAR(5)
  // holding three characters in 4 bytes arrives as 20 bytes, is cut to 4, counted as 3 characters
  // and given 2 blanks.
  auto end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  std::size_t count = 0;
  for (char c : text) {
    // UTF-8 continuation bytes have the bit form 10xxxxxx, so counting all other bytes counts the
    // characters.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  if (count < characters) text.append(characters - count, ' ');
  return text;
}

// Writes value times ten to the power of scale without going through floating point. With scale
// -4, 1502500 gives "150.25", while 5 is first padded to "00005" and gives "0.0005".
std::string scaledDecimal(std::int64_t value, int scale) {
  if (scale >= 0) {
    std::string text = std::to_string(value);
    if (value != 0) text.append(static_cast<std::size_t>(scale), '0');
    return text;
  }
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude no signed
  // int64 can hold.
  auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  auto digits = std::to_string(magnitude);
  auto decimals = static_cast<std::size_t>(-scale);
  if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
  auto integerPart = digits.substr(0, digits.size() - decimals);
  auto fraction = digits.substr(digits.size() - decimals);
  auto last = fraction.find_last_not_of('0');
  fraction.erase(last == std::string::npos ? 0 : last + 1);
  std::string text = negative ? "-" : "";
  text += integerPart;
  if (!fraction.empty()) text += "." + fraction;
  return text == "-0" ? "0" : text;
}

std::string dateText(const DateTime& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string timeText(const DateTime& d) {
  char text[16];
  if (d.millisecond != 0) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", d.hour, d.minute, d.second, d.millisecond);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  }
  return text;
}

std::string_view trimBlanks(std::string_view text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The result fits an int64 for exponents up to 18.
std::int64_t powerOfTen(int exponent) {
  std::int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

}  // namespace

Field::Field(const Column& column, const unsigned char* row, const std::string* blob, CodePage codePage)
    : column_(&column), blob_(blob), codePage_(codePage) {
  // A column of type SQL_NULL carries no value at all; for the others a non-zero indicator at
  // nullOffset means NULL.
  bool null = column.type == SQL_NULL || load<std::int16_t>(row + column.nullOffset) != 0;
  if (!null) value_ = row + column.offset;
}

void Field::cannotRead(std::string_view as) const {
  throw Error("Field '" + column_->name + "' cannot be read as " + std::string(as));
}

// The view points into the row or the blob text, still in the column's own character set. A CHAR
// fills its whole declared length, while a VARCHAR starts with a two-byte length word that has to
// be skipped.
std::string_view Field::storedText() const {
  const char* bytes = reinterpret_cast<const char*>(value_);
  switch (column_->type) {
    case SQL_TEXT:
      return {bytes, column_->length};
    case SQL_VARYING:
      return {bytes + sizeof(std::uint16_t), load<std::uint16_t>(value_)};
    case SQL_BLOB:
      return blob_ ? std::string_view(*blob_) : std::string_view();
    default:
      return {};
  }
}

// Gives the stored integer before its scale is applied: 150.25 in a column of scale -2 comes back
// as 15025. The callers apply the scale.
std::int64_t Field::scaledInteger() const {
  switch (column_->type) {
    case SQL_SHORT:
      return load<std::int16_t>(value_);
    case SQL_LONG:
      return load<std::int32_t>(value_);
    case SQL_INT64:
      return load<std::int64_t>(value_);
    default:
      return 0;
  }
}

std::string Field::asText() const {
  if (isNull()) return {};
  switch (column_->type) {
    case SQL_TEXT: {
      auto text = decodeText(storedText(), column_->charSet, codePage_);
      // The column length counts bytes, and a CHAR reserves four per character in UTF8 and three
      // in UNICODE_FSS. A UTF8 CHAR(10) has length 40, and 40 / 4 gives back the 10.
      if (column_->charSet == kCharSetUtf8) return trimMultiBytePadding(std::move(text), column_->length / 4);
      if (column_->charSet == kCharSetUnicodeFss) {
        return trimMultiBytePadding(std::move(text), column_->length / 3);
      }
      return text;
    }
    case SQL_VARYING:
      return decodeText(storedText(), column_->charSet, codePage_);
    case SQL_BLOB:
      // Only blobs of the text subtype are decoded; the others hand out their bytes unchanged.
      if (column_->subType != kTextBlob) return std::string(storedText());
      return decodeText(storedText(), column_->charSet, codePage_);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      return scaledDecimal(scaledInteger(), column_->scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double value = column_->type == SQL_FLOAT ? load<float>(value_) : load<double>(value_);
      char text[32];
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // which fits in 32 characters.
      auto result = std::to_chars(text, text + sizeof text, value);
      return std::string(text, result.ptr);
    }
    case SQL_BOOLEAN:
      return *value_ != 0 ? "True" : "False";
    case SQL_TYPE_DATE:
      return dateText(asDateTime());
    case SQL_TYPE_TIME:
      return timeText(asDateTime());
    case SQL_TIMESTAMP: {
      auto dateTime = asDateTime();
      return dateText(dateTime) + " " + timeText(dateTime);
    }
    default:
      cannotRead("text");
  }
}

std::int64_t Field::asInteger() const {
  if (isNull()) return 0;
  switch (column_->type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // Integer division truncates toward zero: with scale -2, 15075 gives 150 and -15075 gives
      // -150.
      return column_->scale < 0 ? scaledInteger() / powerOfTen(-column_->scale)
                                : scaledInteger() * powerOfTen(column_->scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double value = column_->type == SQL_FLOAT ? load<float>(value_) : load<double>(value_);
      // Casting NaN, an infinity or a value beyond the int64 range would be undefined behaviour,
      // so these are refused first. The bound lies a little below the int64 limit of about
      // 9.22e18.
      if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) cannotRead("a whole number");
      return static_cast<std::int64_t>(value);
    }
    case SQL_BOOLEAN:
      return *value_ != 0 ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
      auto text = trimBlanks(storedText());
      std::int64_t result = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
      // from_chars stops at the first character it cannot use and still reports success, so the
      // end position must be checked too: " 12 " reads as 12, but "12.5" is refused.
      if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        cannotRead("a whole number");
      }
      return result;
    }
    default:
      cannotRead("a whole number");
  }
}

Money Field::asMoney() const {
  if (isNull()) return Money();
  switch (column_->type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // fromScaled takes a number of decimals, so a positive scale is multiplied out first. A
      // scale of -2 is passed on as 2 decimals.
      if (column_->scale > 0) return Money::fromScaled(scaledInteger() * powerOfTen(column_->scale), 0);
      return Money::fromScaled(scaledInteger(), -column_->scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double value = column_->type == SQL_FLOAT ? load<float>(value_) : load<double>(value_);
      double units = std::nearbyint(value * static_cast<double>(Money::kScale));
      // The range is tested after scaling, because it is the count of units that has to fit an
      // int64.
      if (!std::isfinite(units) || std::fabs(units) >= 9.2e18) cannotRead("money");
      return Money::fromUnits(static_cast<std::int64_t>(units));
    }
    case SQL_TEXT:
    case SQL_VARYING:
      try {
        return Money::parse(trimBlanks(storedText()));
      } catch (const Error&) {
        // Replaces the parser's own error by one that names the column.
        cannotRead("money");
      }
    default:
      cannotRead("money");
  }
}

DateTime Field::asDateTime() const {
  if (isNull()) return DateTime{};
  switch (column_->type) {
    case SQL_TYPE_DATE:
      return fromFirebird({load<std::int32_t>(value_), 0});
    case SQL_TYPE_TIME:
      return fromFirebird({kFirebirdZeroDate, load<std::uint32_t>(value_)});
    case SQL_TIMESTAMP:
      // A TIMESTAMP holds its day count first and the time of day in the four bytes after it.
      return fromFirebird({load<std::int32_t>(value_), load<std::uint32_t>(value_ + sizeof(std::int32_t))});
    default:
      cannotRead("a date and time");
  }
}

}  // namespace korvo::platform::firebird
