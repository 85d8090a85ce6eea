#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/date_time.h"
#include "platform/money.h"

namespace korvo::documents {

// The layouts below are what the JSON writer and reader walk: both directions
// read the same description, so member names, order and value forms cannot
// drift apart. They are expanded from each record's table (documents/record_table.h).

enum class FieldKind : std::uint8_t {
  Int32,     // std::int32_t
  Int64,     // std::int64_t
  Money,     // korvo::Money
  Text,      // std::string, UTF-8
  Bool,      // bool
  DateTime,  // korvo::DateTime
  Enum,      // an enumeration written by its identifier
  Record,    // a nested record, never absent
  Array,     // std::vector<Record>, written as a JSON array
  List,      // std::vector<Record>, written in the list object form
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

// A layout known to describe Record (or Enum), so that a field can check the
// layout it is given against its own type.
template <class Record>
struct RecordLayoutOf : RecordLayout {};
template <class Enum>
struct EnumLayoutOf : EnumLayout {};

struct FieldLayout {
  // The field's own name with its leading F ("FCTF_APE"); the JSON member name
  // is derived from it ("cTF_APE").
  std::string_view name;
  FieldKind kind;
  void* (*address)(void* record);
  const RecordLayout* element = nullptr;  // Record, Array and List
  const EnumLayout* enumeration = nullptr;

  const void* address_of(const void* record) const { return address(const_cast<void*>(record)); }
};

namespace layout_detail {

template <class Record, auto Member>
using MemberType = std::remove_cvref_t<decltype(std::declval<Record&>().*Member)>;

template <class Record, auto Member>
constexpr void* addressOf(void* record) {
  return &(static_cast<Record*>(record)->*Member);
}

template <class Value>
constexpr FieldKind scalarKind() {
  if constexpr (std::is_same_v<Value, std::int32_t>) return FieldKind::Int32;
  else if constexpr (std::is_same_v<Value, std::int64_t>) return FieldKind::Int64;
  else if constexpr (std::is_same_v<Value, Money>) return FieldKind::Money;
  else if constexpr (std::is_same_v<Value, std::string>) return FieldKind::Text;
  else if constexpr (std::is_same_v<Value, bool>) return FieldKind::Bool;
  else if constexpr (std::is_same_v<Value, DateTime>) return FieldKind::DateTime;
  else static_assert(sizeof(Value) == 0, "no JSON form for this field type");
}

}  // namespace layout_detail

// A scalar field (integer, 64-bit integer, money, text, yes/no, date-time).
template <class Record, auto Member>
constexpr FieldLayout field(std::string_view name) {
  using Value = layout_detail::MemberType<Record, Member>;
  return {name, layout_detail::scalarKind<Value>(), &layout_detail::addressOf<Record, Member>};
}

// An enumeration field; `layout` lists its identifiers.
template <class Record, auto Member, class Enum>
constexpr FieldLayout enumField(std::string_view name, const EnumLayoutOf<Enum>& layout) {
  static_assert(std::is_same_v<layout_detail::MemberType<Record, Member>, Enum>);
  return {name, FieldKind::Enum, &layout_detail::addressOf<Record, Member>, nullptr, &layout};
}

// A nested record field, an array of records, or a list of records.
template <class Record, auto Member, class Element>
constexpr FieldLayout recordField(std::string_view name, const RecordLayoutOf<Element>& element) {
  static_assert(std::is_same_v<layout_detail::MemberType<Record, Member>, Element>);
  return {name, FieldKind::Record, &layout_detail::addressOf<Record, Member>, &element};
}

template <class Record, auto Member, class Element>
constexpr FieldLayout arrayField(std::string_view name, const RecordLayoutOf<Element>& element) {
  static_assert(std::is_same_v<layout_detail::MemberType<Record, Member>, std::vector<Element>>);
  return {name, FieldKind::Array, &layout_detail::addressOf<Record, Member>, &element};
}

template <class Record, auto Member, class Element>
constexpr FieldLayout listField(std::string_view name, const RecordLayoutOf<Element>& element) {
  static_assert(std::is_same_v<layout_detail::MemberType<Record, Member>, std::vector<Element>>);
  return {name, FieldKind::List, &layout_detail::addressOf<Record, Member>, &element};
}

template <class Record>
constexpr RecordLayoutOf<Record> recordLayout(std::span<const FieldLayout> fields) {
  using Records = std::vector<Record>;
  return {{
      fields,
      [](void* record) { *static_cast<Record*>(record) = Record{}; },
      [](const void* records) { return static_cast<const Records*>(records)->size(); },
      [](const void* records, std::size_t index) -> const void* {
        return &(*static_cast<const Records*>(records))[index];
      },
      [](void* records) -> void* { return &static_cast<Records*>(records)->emplace_back(); },
      [](void* records, std::size_t count) { static_cast<Records*>(records)->resize(count); },
  }};
}

template <class Enum, std::size_t N>
constexpr EnumLayoutOf<Enum> enumLayout(const std::string_view (&identifiers)[N]) {
  static_assert(std::is_same_v<std::underlying_type_t<Enum>, int>);
  return {{
      identifiers,
      [](const void* value) { return static_cast<int>(*static_cast<const Enum*>(value)); },
      [](void* value, int ordinal) { *static_cast<Enum*>(value) = static_cast<Enum>(ordinal); },
  }};
}

}  // namespace korvo::documents
