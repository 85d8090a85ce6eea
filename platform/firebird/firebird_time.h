#pragma once

#include <cstdint>

#include "platform/date_time.h"

namespace korvo::platform::firebird {

// Firebird's wire forms: a DATE counts days from 1858-11-17, a TIME counts
// ten-thousandths of a second from midnight.
// Day 15018 of that count is 1899-12-30, our zero date.
inline constexpr std::int32_t kFirebirdZeroDate = 15018;

struct FirebirdTimestamp {
  std::int32_t date = 0;
  std::uint32_t time = 0;
};

DateTime fromFirebird(FirebirdTimestamp timestamp);
// Throws korvo::Error for a DateTime that names no real date and time.
FirebirdTimestamp toFirebird(const DateTime& dateTime);

}  // namespace korvo::platform::firebird
