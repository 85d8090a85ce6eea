/*
 * Parses an ISO 8601 date or date-time by moving a cursor over the text once, from left to right.
 * A part without its full number of digits comes back as -1 and ends in an error that quotes the
 * text. The finished value is validated before a zone offset is applied, and the year range is
 * checked after it.
 */
#include "documents/iso8601.h"

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace korvo::documents {
namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ == text_.size(); }
  // Gives '\0' at the end, so digit tests and takes of a printable character fail there without
  // their own bounds check.
  char peek() const { return atEnd() ? '\0' : text_[at_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool takeEither(char upper, char lower) { return take(upper) || take(lower); }
  bool nextIsDigit() const { return peek() >= '0' && peek() <= '9'; }

  // Exactly `count` digits, or -1.
  int number(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!nextIsDigit()) return -1;
      value = value * 10 + (text_[at_++] - '0');
    }
    return value;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

Error notIso8601(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return Error("'" + shown + "' is not a valid ISO 8601 date-time");
}

}  // namespace

DateTime parseIso8601(std::string_view text) {
  Cursor cursor(text);
  DateTime value;
  value.year = cursor.number(4);
  // The first dash decides the form: with it the second dash is required, without it none is
  // accepted.
  const bool extended = cursor.take('-');
  value.month = cursor.number(2);
  if (extended && !cursor.take('-')) throw notIso8601(text);
  value.day = cursor.number(2);
  if (value.year < 0 || value.month < 0 || value.day < 0) throw notIso8601(text);

  int offsetMinutes = 0;
  if (cursor.takeEither('T', 't')) {
    value.hour = cursor.number(2);
    if (value.hour < 0) throw notIso8601(text);
    if (cursor.take(':') || cursor.nextIsDigit()) {
      value.minute = cursor.number(2);
      if (value.minute < 0) throw notIso8601(text);
      if (cursor.take(':') || cursor.nextIsDigit()) {
        value.second = cursor.number(2);
        if (value.second < 0) throw notIso8601(text);
        if (cursor.take('.') || cursor.take(',')) {
          if (!cursor.nextIsDigit()) throw notIso8601(text);
          // ".1239" adds 100, 20 and 3; scale is then 0, so the 9 adds nothing.
          int scale = 100;
          while (cursor.nextIsDigit()) {
            value.millisecond += cursor.number(1) * scale;
            scale /= 10;
          }
        }
      }
    }
    if (!cursor.takeEither('Z', 'z') && (cursor.peek() == '+' || cursor.peek() == '-')) {
      const int sign = cursor.take('-') ? -1 : (cursor.take('+'), 1);
      const int hours = cursor.number(2);
      int minutes = 0;
      if (cursor.take(':') || cursor.nextIsDigit()) minutes = cursor.number(2);
      if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) throw notIso8601(text);
      offsetMinutes = sign * (hours * 60 + minutes);
    }
  }
  if (!cursor.atEnd() || !value.isValid()) throw notIso8601(text);
  if (offsetMinutes != 0) {
    // Local time minus offset is UTC: 01:30 at +03:00 is 22:30 of the day before. The shift can
    // leave the year range, so that check has to follow it.
    value = DateTime::fromEpochMilliseconds(value.epochMilliseconds() - std::int64_t{offsetMinutes} * 60'000);
  }
  // The family's date type spans the years 1 to 9999.
  if (value.year < 1 || value.year > 9999)
    throw Error("'" + std::string(text.substr(0, 40)) + "' is out of the range of dates");
  return value;
}

}  // namespace korvo::documents
