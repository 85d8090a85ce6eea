#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "platform/money.h"

// Each JSON record of the cloud documents is described by one table, a macro
// KORVO_CLOUD_<record type>(F) next to the record's declaration that lists its
// fields in JSON order as F(kind, member) or F(kind, member, type). Members
// keep their leading F; the JSON member name is derived from it (see
// memberNameOf). The walkers below expand a table into the record's members
// (KORVO_CLOUD_DECLARE) and into the layout that the JSON writer and reader
// walk (KORVO_CLOUD_DEFINE_LAYOUT); nothing else lists a record's fields.
//
// Kinds: INT32, INT64, MONEY, TEXT, BOOL, DATETIME; GUID, a cloud identifier
// held as INT32 (kept apart so that a reader can take it as text first, see
// receber_update.cpp); ENUM(member, enumeration); RECORD(member, record);
// ARRAY(member, record) and LIST(member, record), both a std::vector of
// records, written as a JSON array and in the list object form.
//
// An enumeration is described by a table KORVO_CLOUD_<enumeration type>(E)
// listing its identifiers by ordinal as E(identifier); KORVO_CLOUD_ENUMERATOR
// expands it into the enumerators.

// ---- declarations: one member per field, at its zero value ------------------

#define KORVO_CLOUD_DECLARE(kind, ...) KORVO_CLOUD_DECLARE_##kind(__VA_ARGS__)
#define KORVO_CLOUD_DECLARE_INT32(member) std::int32_t member = 0;
#define KORVO_CLOUD_DECLARE_INT64(member) std::int64_t member = 0;
#define KORVO_CLOUD_DECLARE_MONEY(member) ::korvo::Money member;
#define KORVO_CLOUD_DECLARE_TEXT(member) std::string member;
#define KORVO_CLOUD_DECLARE_BOOL(member) bool member = false;
#define KORVO_CLOUD_DECLARE_DATETIME(member) ::korvo::DateTime member;
#define KORVO_CLOUD_DECLARE_GUID(member) std::int32_t member = 0;
#define KORVO_CLOUD_DECLARE_ENUM(member, Enum) Enum member{};
#define KORVO_CLOUD_DECLARE_RECORD(member, Element) Element member;
#define KORVO_CLOUD_DECLARE_ARRAY(member, Element) std::vector<Element> member;
#define KORVO_CLOUD_DECLARE_LIST(member, Element) std::vector<Element> member;

#define KORVO_CLOUD_ENUMERATOR(identifier) identifier,

// ---- layouts, expanded in a .cpp that includes documents/record_layout.h ---------
//
// KORVO_CLOUD_DEFINE_LAYOUT(T) defines kTLayout for record T from its table,
// after the layouts of the records and enumerations its fields hold;
// KORVO_CLOUD_DEFINE_ENUM_LAYOUT(E) defines kELayout for enumeration E.

#define KORVO_CLOUD_LAYOUT(kind, ...) KORVO_CLOUD_LAYOUT_##kind(__VA_ARGS__)
#define KORVO_CLOUD_LAYOUT_SCALAR(member) field<Record, &Record::member>(#member),
#define KORVO_CLOUD_LAYOUT_INT32(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_INT64(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_MONEY(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_TEXT(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_BOOL(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_DATETIME(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_GUID(member) KORVO_CLOUD_LAYOUT_SCALAR(member)
#define KORVO_CLOUD_LAYOUT_ENUM(member, Enum) enumField<Record, &Record::member>(#member, k##Enum##Layout),
#define KORVO_CLOUD_LAYOUT_RECORD(member, Element) recordField<Record, &Record::member>(#member, k##Element##Layout),
#define KORVO_CLOUD_LAYOUT_ARRAY(member, Element) arrayField<Record, &Record::member>(#member, k##Element##Layout),
#define KORVO_CLOUD_LAYOUT_LIST(member, Element) listField<Record, &Record::member>(#member, k##Element##Layout),

// kTLayout for record T from field layouts in JSON order, as a walker such as
// KORVO_CLOUD_LAYOUT expands them (their record is named Record).
#define KORVO_CLOUD_DEFINE_LAYOUT_OF(Type, ...) \
  constexpr auto k##Type##Fields = [] {         \
    using Record = Type;                        \
    return std::array{__VA_ARGS__};             \
  }();                                          \
  constexpr auto k##Type##Layout = recordLayout<Type>(k##Type##Fields);

#define KORVO_CLOUD_DEFINE_LAYOUT(Type) KORVO_CLOUD_DEFINE_LAYOUT_OF(Type, KORVO_CLOUD_##Type(KORVO_CLOUD_LAYOUT))

// A record that derives from another: its own fields first, then Base's.
#define KORVO_CLOUD_DEFINE_DERIVED_LAYOUT(Type, Base) \
  KORVO_CLOUD_DEFINE_LAYOUT_OF(Type, KORVO_CLOUD_##Type(KORVO_CLOUD_LAYOUT) KORVO_CLOUD_##Base(KORVO_CLOUD_LAYOUT))

#define KORVO_CLOUD_IDENTIFIER(identifier) #identifier,
#define KORVO_CLOUD_DEFINE_ENUM_LAYOUT(Enum)                                                        \
  constexpr std::string_view k##Enum##Identifiers[] = {KORVO_CLOUD_##Enum(KORVO_CLOUD_IDENTIFIER)}; \
  constexpr auto k##Enum##Layout = enumLayout<Enum>(k##Enum##Identifiers);

// ToJsonString and FromJsonString of record T through kTLayout.
#define KORVO_CLOUD_DEFINE_JSON(Type)                                                     \
  std::string Type::ToJsonString() const { return recordToJson(k##Type##Layout, *this); } \
  Type Type::FromJsonString(std::string_view json) { return recordFromJson(json, k##Type##Layout); }
