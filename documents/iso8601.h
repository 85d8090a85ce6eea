#pragma once

#include <string_view>

#include "platform/date_time.h"

namespace korvo::documents {

// Reads an ISO 8601 date (yyyy-mm-dd or yyyymmdd) or date-time (the date, 'T',
// hh[:nn[:ss[.fff]]] in extended or basic form, then an optional zone 'Z',
// +hh, +hh:nn or +hhnn). A zone offset is applied so that the result is UTC;
// 'Z' or no zone leaves the value as written. Digits of a fraction beyond the
// millisecond are dropped. Anything else, and a result outside the years 1 to
// 9999, throws korvo::Error.
DateTime parseIso8601(std::string_view text);

}  // namespace korvo::documents
