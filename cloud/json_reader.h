#pragma once

#include <string_view>

#include "cloud/record_layout.h"
#include "platform/error.h"

namespace korvo::cloud {

// The message of a read whose text is not one JSON object; callers of the
// family match it.
inline constexpr std::string_view kNotAValidObject = "The input value is not a valid Object";

// Fills `record` (already at its zero values) from JSON text:
// - members match "F" + member name without regard to ASCII case; other
//   members, and members spelled with the leading F, are ignored;
// - integers: whole decimal numbers or texts, anything else reads 0;
// - money: numbers or number texts, rounded half-to-even to the ten-thousandth,
//   anything that is not a number reads 0, a number beyond Money's range fails;
// - text: the string, or a number's text, or true/false;
// - date-times: ISO 8601 texts with any zone offset applied, else the read fails;
// - arrays: JSON arrays of objects; a null entry fails (a document never holds
//   absent entries);
// - lists: only {"listHelper":[n],"items":[...]} with at least n leading
//   entry objects; the rest of "items" is ignored; anything else fails;
// - null gives the zero value, except for a list, where it fails.
// Text that is not a JSON object throws korvo::Error(kNotAValidObject); other
// failures throw korvo::Error naming the member. Bytes that are not UTF-8 inside
// strings are read as U+FFFD.
void readRecord(std::string_view json, const RecordLayout& layout, void* record);

template <class Record>
Record recordFromJson(std::string_view json, const RecordLayoutOf<Record>& layout) {
  Record record{};
  readRecord(json, layout, &record);
  return record;
}

}  // namespace korvo::cloud
