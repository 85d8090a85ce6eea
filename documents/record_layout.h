#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvo::documents {

// A record's layout is what the JSON writer and reader walk: both directions
// read the same layout, so member names, order and value forms cannot drift
// apart. Layouts are compiled from the records' descriptions
// (documents/record_description.h).

enum class FieldKind : std::uint8_t {
  Int32,     // std::int32_t, or a Guid
  Int64,     // std::int64_t
  Money,     // korvo::Money
  Text,      // std::string, UTF-8
  Bool,      // bool
  DateTime,  // korvo::DateTime
  Enum,      // a described enumeration, written by its identifier
  Record,    // a nested described record, never absent
  Array,     // std::vector of records, written as a JSON array
  List,      // List of records, written in the list object form
};

// Identifiers of an enumeration's values, in the order of their ordinals.
struct EnumLayout {
  std::span<const std::string_view> identifiers;
  int (*get)(const void* field);
  void (*set)(void* field, int ordinal);
};

struct FieldLayout;

// How to reach the fields of one record type and how to keep a vector of them.
struct RecordLayout {
  std::span<const FieldLayout> fields;
  void (*reset)(void* record);
  // Operations on a std::vector of this record type.
  std::size_t (*size)(const void* records);
  const void* (*at)(const void* records, std::size_t index);
  void* (*append)(void* records);
  void (*truncate)(void* records, std::size_t count);
};

struct FieldLayout {
  // The member's own name with its leading F ("FCTF_APE"); the JSON member
  // name is derived from it ("cTF_APE").
  std::string_view name;
  FieldKind kind;
  void* (*address)(void* record);
  const RecordLayout* element = nullptr;  // Record, Array and List
  const EnumLayout* enumeration = nullptr;

  const void* addressOf(const void* record) const { return address(const_cast<void*>(record)); }
};

}  // namespace korvo::documents
