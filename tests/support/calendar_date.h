#pragma once

#include "platform/date_time.h"

namespace korvo::testing {

// The date at midnight, for rows and filters that a test writes out.
inline DateTime date(int year, int month, int day) {
  DateTime result;
  result.year = year;
  result.month = month;
  result.day = day;
  return result;
}

}  // namespace korvo::testing
