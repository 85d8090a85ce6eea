#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

// A calendar date and time of day with millisecond resolution, without time
// zone. The zero value is 1899-12-30 00:00:00.000, the epoch of the ERP
// programs' date type, which the JSON documents write for "no date".
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // The current local date and time.
  static DateTime now();

  // Days since 1899-12-30 (negative before it) and milliseconds since its midnight.
  static DateTime fromEpochMilliseconds(std::int64_t milliseconds);
  std::int64_t epochMilliseconds() const;
  std::int64_t epochDays() const;

  // True when every field names a real calendar date and time of day.
  bool isValid() const;
  bool isZero() const { return *this == DateTime{}; }

  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

// "dd/mm/yyyy hh:nn:ss" with the given separators in place of '/' and ':',
// as the machine's regional settings write a date and time (the log lines,
// the korvo answer).
std::string dayMonthYearTimeText(const DateTime& at, std::string_view dateSeparator, std::string_view timeSeparator);

// Days from 1970-01-01 to the given proleptic Gregorian date (negative before).
std::int64_t daysFromCivil(int year, int month, int day);

}  // namespace korvo
