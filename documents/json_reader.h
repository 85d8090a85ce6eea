#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/json_depth.h"

namespace korvo::documents {

struct RecordLayout;

// The message of a read whose text is not one JSON object; callers of the
// family match it.
inline constexpr std::string_view kNotAValidObject = "The input value is not a valid Object";

// What a null element of an array member means to a read.
enum class NullEntry : std::uint8_t {
  // The read fails: every entry of the array is used, so an absent one would
  // change a figure.
  fails,
  // An absent entry: the array keeps the entries before it and the rest of
  // the array is not read. For readers that use only the first entry, where
  // an absent first entry is then no entry at all.
  endsTheEntries,
};

struct JsonReadOptions {
  // Deeper nesting fails the read with platform::JsonTooDeep while parsing.
  std::size_t maxDepth = platform::kDefaultJsonMaxDepth;
  NullEntry nullEntry = NullEntry::fails;
};

// Fills `record` (already at its zero values) from JSON text:
// - members match "F" + member name without regard to ASCII case; other
//   members, and members spelled with the leading F, are ignored;
// - integers: whole decimal numbers or texts, anything else reads 0;
// - money: numbers or number texts, rounded half-to-even to the ten-thousandth,
//   anything that is not a number reads 0, a number beyond Money's range fails;
// - text: the string, or a number's text, or true/false;
// - date-times: ISO 8601 texts with any zone offset applied, else the read fails;
// - arrays: JSON arrays of objects; a null entry as options.nullEntry says;
// - lists: only {"listHelper":[n],"items":[...]} with at least n leading
//   entry objects; the rest of "items" is ignored; anything else fails;
// - null gives the zero value, except for a list, where it fails.
// Text that is not a JSON object throws korvo::Error(kNotAValidObject); other
// failures throw korvo::Error naming the member. Bytes that are not UTF-8 inside
// strings are read as U+FFFD.
void readRecord(std::string_view json, const RecordLayout& layout, void* record, const JsonReadOptions& options = {});

}  // namespace korvo::documents
