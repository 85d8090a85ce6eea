#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::soap {

// The value types a web-service record may hold beside plain numbers and
// booleans (always written). What each says about its element
// (soap/xml_records.h walks them):
//   std::optional<std::string>   text, written only when it has a value (an
//                                empty text is an empty element);
//   std::optional<DateTime>      a date-time, left out when without value;
//   Nillable<DateTime>           a date-time the schema declares nillable,
//                                written xsi:nil="true" when without value;
//   std::optional<Record>        a nested record, written only when present;
//   std::optional<ArrayOf<Item>> an array, written only when present.

// A record's XML type as a template argument (soap/servicoweb_registros.h).
template <std::size_t N>
struct XmlTypeName {
  constexpr XmlTypeName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: a literal is its name
  constexpr operator std::string_view() const { return {text, N - 1}; }         // NOLINT: and reads as one

  char text[N];
};

// An element without value is written nil instead of being left out.
template <class Value>
struct Nillable : std::optional<Value> {
  using std::optional<Value>::optional;
  using std::optional<Value>::operator=;
  Nillable() = default;
  Nillable(std::optional<Value> value) : std::optional<Value>(std::move(value)) {}  // NOLINT: the same value
};

// The entry of an array: a record item may be nil (no object), so it keeps
// its place as std::nullopt; a number cannot.
template <class Item>
struct ArrayEntry {
  using type = std::optional<Item>;
};
template <>
struct ArrayEntry<double> {
  using type = double;
};

// An array of the service: one element per entry, named after the item's XML
// type (itemElementOf in soap/xml_records.h).
template <class Item>
using ArrayOf = std::vector<typename ArrayEntry<Item>::type>;

}  // namespace korvo::soap
