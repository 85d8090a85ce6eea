/*
 * Converts between calendar fields and day or millisecond counts, and formats a date as text. Both
 * directions pass through days counted from 1970-01-01: daysFromCivil and civilFromDays undo each
 * other, and kEpochOffsetDays moves that count to the 1899-12-30 epoch. The conversions do not
 * check their fields; isValid does that separately.
 */
#include "platform/date_time.h"

#include <chrono>
#include <ctime>

namespace korvo {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t kEpochOffsetDays = -25569;

struct Civil {
  int year;
  int month;
  int day;
};

// Howard Hinnant's civil-from-days, proleptic Gregorian calendar.
Civil civilFromDays(std::int64_t days) {
  // Counts from 0000-03-01 instead, so a leap day comes last in its year and each 400-year era has
  // 146097 days.
  days += 719468;
  // Division truncates toward zero, so negatives are shifted first to round down: day -1 lands in
  // era -1 as dayOfEra 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months run from March (0) to February (11): dayOfYear 306 gives mp 10, which is 1 January.
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const auto year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

// Traced for 1970-01-01: y 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 *
// 146097 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(int year, int month, int day) {
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(y - era * 400);
  const auto m = static_cast<unsigned>(month);
  const unsigned dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

DateTime DateTime::now() {
  const auto clock = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(clock);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,           local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(millis)};
}

std::int64_t DateTime::epochDays() const { return daysFromCivil(year, month, day) - kEpochOffsetDays; }

std::int64_t DateTime::epochMilliseconds() const {
  return epochDays() * kMillisecondsPerDay + ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 +
         millisecond;
}

DateTime DateTime::fromEpochMilliseconds(std::int64_t milliseconds) {
  auto days = milliseconds / kMillisecondsPerDay;
  auto rest = milliseconds % kMillisecondsPerDay;
  // The remainder takes the sign of the dividend, so a time before the epoch borrows a day: -1
  // becomes day -1 with 86399999 left, 1899-12-29 23:59:59.999.
  if (rest < 0) {
    rest += kMillisecondsPerDay;
    --days;
  }
  const auto civil = civilFromDays(days + kEpochOffsetDays);
  const auto ms = static_cast<int>(rest);
  return {civil.year, civil.month, civil.day, ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000};
}

bool DateTime::isValid() const {
  // The month is tested before daysInMonth uses it as an index.
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour >= 0 && hour < 24 &&
         minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
}

namespace {

void appendPadded(std::string& out, int value, std::size_t width) {
  const auto digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string dayMonthYearTimeText(const DateTime& at, std::string_view dateSeparator, std::string_view timeSeparator) {
  std::string out;
  // 19 characters fit the text when both separators are one character long.
  out.reserve(19);
  appendPadded(out, at.day, 2);
  out += dateSeparator;
  appendPadded(out, at.month, 2);
  out += dateSeparator;
  appendPadded(out, at.year, 4);
  out += ' ';
  appendPadded(out, at.hour, 2);
  out += timeSeparator;
  appendPadded(out, at.minute, 2);
  out += timeSeparator;
  appendPadded(out, at.second, 2);
  return out;
}

}  // namespace korvo
