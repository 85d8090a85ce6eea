#pragma once

#include <boost/describe/bases.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/date_time.h"
#include "soap/record_kinds.h"
#include "soap/xml_values.h"

// The one walker of the web-service records (soap/servicoweb_registros.h)
// over their Boost.Describe descriptions: writes a record's members as child
// elements, in description order, and reads them back by element name. Each
// member's type says its XML form (soap/record_kinds.h); the values
// themselves go through soap/xml_values.h. Operation parameters and results
// go through the same element writer and value reader.
namespace korvo::soap::xml {

namespace records_detail {

template <class Value>
inline constexpr bool kIsOptional = false;
template <class Value>
inline constexpr bool kIsOptional<std::optional<Value>> = true;

template <class Value>
inline constexpr bool kIsArray = false;
template <class Item>
inline constexpr bool kIsArray<std::vector<std::optional<Item>>> = true;
template <>
inline constexpr bool kIsArray<std::vector<double>> = true;

template <class Value>
inline constexpr bool kIsRecord = boost::describe::has_describe_members<Value>::value;

// Calls visit(name, member) for every member of `record`: its bases' first,
// as an XML Schema extension puts a base type's elements before its own.
template <class Record, class Visit>
void forEachMember(Record& record, const Visit& visit) {
  using Plain = std::remove_const_t<Record>;
  namespace describe = boost::describe;
  boost::mp11::mp_for_each<describe::describe_bases<Plain, describe::mod_public>>([&](auto base) {
    using Base = typename decltype(base)::type;
    forEachMember(static_cast<std::conditional_t<std::is_const_v<Record>, const Base&, Base&>>(record), visit);
  });
  boost::mp11::mp_for_each<describe::describe_members<Plain, describe::mod_public>>(
      [&](auto member) { visit(std::string_view(member.name), record.*member.pointer); });
}

}  // namespace records_detail

// The element name of one entry of an array of Item: its XML type.
template <class Item>
constexpr std::string_view itemElementOf() {
  if constexpr (std::is_same_v<Item, double>)
    return "double";
  else
    return Item::kXmlType;
}

template <class Value>
void writeElement(pugi::xml_node parent, std::string_view name, const Value& value);

// Appends the elements of the members of `record` under `node`.
template <class Record>
void writeMembers(pugi::xml_node node, const Record& record) {
  records_detail::forEachMember(record,
                                [&](std::string_view name, const auto& member) { writeElement(node, name, member); });
}

// A record element, with its members as children.
template <class Record>
void writeRecord(pugi::xml_node parent, std::string_view name, const Record& record) {
  writeMembers(appendElement(parent, name), record);
}

// An array element: one item element per entry, nil for a record entry without object.
template <class Array>
void writeArray(pugi::xml_node parent, std::string_view name, const Array& array) {
  using Item = typename Array::value_type;
  auto node = appendElement(parent, name);
  if constexpr (std::is_same_v<Item, double>) {
    for (double value : array) writeValue(node, itemElementOf<double>(), value);
  } else {
    constexpr auto kItemName = itemElementOf<typename Item::value_type>();
    for (const auto& record : array) {
      if (record)
        writeRecord(node, kItemName, *record);
      else
        platform::soap::setNil(appendElement(node, kItemName));
    }
  }
}

// One element named `name` holding `value`, in the form its type says; an
// optional without value writes nothing (a Nillable one writes nil).
template <class Value>
void writeElement(pugi::xml_node parent, std::string_view name, const Value& value) {
  if constexpr (std::is_same_v<Value, Nillable<DateTime>>) {
    writeValue(parent, name, value, true);
  } else if constexpr (std::is_same_v<Value, std::optional<DateTime>>) {
    writeValue(parent, name, value, false);
  } else if constexpr (records_detail::kIsOptional<Value>) {
    if (value) writeElement(parent, name, *value);
  } else if constexpr (std::is_same_v<Value, std::string>) {
    writeValue(parent, name, std::string_view(value));
  } else if constexpr (std::is_same_v<Value, std::vector<std::uint8_t>>) {
    writeValue(parent, name, std::span<const std::uint8_t>(value));
  } else if constexpr (records_detail::kIsArray<Value>) {
    writeArray(parent, name, value);
  } else if constexpr (records_detail::kIsRecord<Value>) {
    writeRecord(parent, name, value);
  } else {
    static_assert(std::is_arithmetic_v<Value>, "a value the web service has no form for");
    writeValue(parent, name, value);
  }
}

template <class Value>
Value readValue(const pugi::xml_node& node);

// Assigns the members whose elements `node` holds (by local name); a nil
// element and an unknown one leave the record as it is.
template <class Record>
void readMembers(const pugi::xml_node& node, Record& record) {
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || isNil(child)) continue;
    const auto name = localName(child);
    records_detail::forEachMember(record, [&](std::string_view memberName, auto& member) {
      if (memberName == name) member = readValue<std::remove_cvref_t<decltype(member)>>(child);
    });
  }
}

template <class Record>
Record readRecord(const pugi::xml_node& node) {
  Record record{};
  readMembers(node, record);
  return record;
}

// Reads the item elements of an array element (others are ignored); a nil
// record item keeps its place as an entry without object, so that the caller
// sees it rather than an empty record that looks real.
template <class Array>
Array readArray(const pugi::xml_node& node) {
  using Item = typename Array::value_type;
  Array array;
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if constexpr (std::is_same_v<Item, double>) {
      if (child.type() == pugi::node_element && localName(child) == itemElementOf<double>()) {
        array.push_back(readDouble(child));
      }
    } else {
      using Record = typename Item::value_type;
      if (child.type() != pugi::node_element || localName(child) != itemElementOf<Record>()) continue;
      if (isNil(child))
        array.emplace_back();
      else
        array.emplace_back(readRecord<Record>(child));
    }
  }
  return array;
}

// The value of one element of type Value (see writeElement).
template <class Value>
Value readValue(const pugi::xml_node& node) {
  if constexpr (std::is_same_v<Value, Nillable<DateTime>> || std::is_same_v<Value, std::optional<DateTime>>) {
    return readDate(node);
  } else if constexpr (records_detail::kIsOptional<Value>) {
    return readValue<typename Value::value_type>(node);
  } else if constexpr (std::is_same_v<Value, std::string>) {
    return text(node);
  } else if constexpr (std::is_same_v<Value, std::vector<std::uint8_t>>) {
    return readBytes(node);
  } else if constexpr (records_detail::kIsArray<Value>) {
    return readArray<Value>(node);
  } else if constexpr (records_detail::kIsRecord<Value>) {
    return readRecord<Value>(node);
  } else if constexpr (std::is_same_v<Value, bool>) {
    return readBool(node);
  } else if constexpr (std::is_same_v<Value, double>) {
    return readDouble(node);
  } else if constexpr (std::is_same_v<Value, std::int64_t>) {
    return readLong(node);
  } else if constexpr (std::is_same_v<Value, std::int32_t>) {
    return readInt(node);
  } else {
    static_assert(std::is_same_v<Value, std::int16_t>, "a value the web service has no form for");
    return readShort(node);
  }
}

}  // namespace korvo::soap::xml
