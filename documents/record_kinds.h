#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace korvo::documents {

// The value types a document record may hold beside plain numbers, money,
// text, yes/no, date-times, described enumerations, described records and
// std::vector of records (a JSON array). The two below tell the reader and
// the writer (documents/record_layout.h) what their JSON form is.

// A cloud identifier: an INTEGER key handed out by the cloud server, written
// and read as a whole number. Kept apart from plain integers because the
// batches that carry it into the ERP database read it as text first, to tell
// a missing or malformed identifier from 0 (see documents/receber_update.cpp).
struct Guid {
  std::int32_t value = 0;

  constexpr Guid() = default;
  constexpr Guid(std::int32_t identifier) : value(identifier) {}  // NOLINT: an identifier is its number
  constexpr operator std::int32_t() const { return value; }       // NOLINT: and reads as one
};

// Records written in the list object form {"listHelper":[n],"items":[...]}
// instead of a JSON array; otherwise a std::vector.
template <class Record>
struct List : std::vector<Record> {
  using std::vector<Record>::vector;
  List() = default;
  List(std::vector<Record> records) : std::vector<Record>(std::move(records)) {}  // NOLINT: a list is its records
};

}  // namespace korvo::documents
