/*
 * Converts between Firebird's day and time counts and DateTime, by shifting the day count and
 * changing the unit of the time.
 */
#include "platform/firebird/firebird_time.h"

#include "platform/error.h"

namespace korvo::platform::firebird {
namespace {

constexpr std::int64_t kZeroDateInFirebirdDays = kFirebirdZeroDate;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

}  // namespace

DateTime fromFirebird(FirebirdTimestamp timestamp) {
  auto days = static_cast<std::int64_t>(timestamp.date) - kZeroDateInFirebirdDays;
  // Fractions of a millisecond are cut off, not rounded: a time of 12347 gives 1234 milliseconds.
  auto milliseconds = static_cast<std::int64_t>(timestamp.time / 10);
  return DateTime::fromEpochMilliseconds(days * kMillisecondsPerDay + milliseconds);
}

FirebirdTimestamp toFirebird(const DateTime& dateTime) {
  if (!dateTime.isValid()) throw Error("Not a valid date and time");
  FirebirdTimestamp result;
  result.date = static_cast<std::int32_t>(dateTime.epochDays() + kZeroDateInFirebirdDays);
  auto milliseconds = ((dateTime.hour * 60 + dateTime.minute) * 60 + dateTime.second) * 1000 + dateTime.millisecond;
  // The last millisecond of a day, 86399999, becomes 863999990, which fits 32 bits.
  result.time = static_cast<std::uint32_t>(milliseconds) * 10u;
  return result;
}

}  // namespace korvo::platform::firebird
