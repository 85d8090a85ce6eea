#pragma once

#include <boost/describe/bases.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "documents/record_kinds.h"
#include "documents/record_layout.h"
#include "platform/date_time.h"
#include "platform/money.h"

namespace korvo::documents {

// kLayoutOf<Record> compiles a record's layout from its Boost.Describe
// description (BOOST_DESCRIBE_STRUCT beside the record): its members in JSON
// order, a derived record's own members before its base's. A member keeps its
// leading F; the JSON member name is derived from it (see memberNameOf). The
// member's type says its JSON form (documents/record_kinds.h); an enumeration
// is described with BOOST_DESCRIBE_ENUM, its identifiers by ordinal.

// A record with every scalar member of Record kept as the text it came in (a
// JSON number as its own text, null or a missing member as empty text), and
// its records, arrays and lists as the same form of theirs: for a reader that
// must tell a value the plain rules would read as 0 from a real 0. Read it
// with kLayoutOf<TextsOf<Record>>; get<&Record::member>() gives a member.
template <class Record>
struct TextsOf;

namespace layout_detail {

namespace describe = boost::describe;
namespace mp11 = boost::mp11;

template <class Record>
using OwnMembers = describe::describe_members<Record, describe::mod_public>;
template <class Record>
using Bases = describe::describe_bases<Record, describe::mod_public>;

template <class Value>
inline constexpr bool kIsList = false;
template <class Element>
inline constexpr bool kIsList<List<Element>> = true;

template <class Value>
inline constexpr bool kIsVector = false;
template <class Element>
inline constexpr bool kIsVector<std::vector<Element>> = true;

template <class Value>
constexpr bool isScalar() {
  return std::is_same_v<Value, std::int32_t> || std::is_same_v<Value, std::int64_t> || std::is_same_v<Value, Money> ||
         std::is_same_v<Value, std::string> || std::is_same_v<Value, bool> || std::is_same_v<Value, DateTime> ||
         std::is_same_v<Value, Guid> || describe::has_describe_enumerators<Value>::value;
}

// The text form of one member's type (see TextsOf).
template <class Value>
struct TextFormOf {
  using type = std::conditional_t<isScalar<Value>(), std::string, TextsOf<Value>>;
};
template <class Element>
struct TextFormOf<List<Element>> {
  using type = List<TextsOf<Element>>;
};
template <class Element>
struct TextFormOf<std::vector<Element>> {
  using type = std::vector<TextsOf<Element>>;
};

}  // namespace layout_detail

template <class Record>
struct TextsOf {
  static_assert(boost::mp11::mp_empty<layout_detail::Bases<Record>>::value, "a text form of a derived record");

  template <class Descriptor>
  using TextForm = typename layout_detail::TextFormOf<
      std::remove_cvref_t<decltype(std::declval<Record&>().*Descriptor::pointer)>>::type;

  boost::mp11::mp_rename<boost::mp11::mp_transform<TextForm, layout_detail::OwnMembers<Record>>, std::tuple> members;

  // The member that Member, a member of Record, reads into.
  template <auto Member>
  const auto& get() const {
    static_assert(indexOf<Member>() < std::tuple_size_v<decltype(members)>, "not a member of Record");
    return std::get<indexOf<Member>()>(members);
  }

 private:
  template <auto Member>
  static constexpr std::size_t indexOf() {
    std::size_t index = 0;
    std::size_t found = std::numeric_limits<std::size_t>::max();
    boost::mp11::mp_for_each<layout_detail::OwnMembers<Record>>([&](auto descriptor) {
      using Descriptor = decltype(descriptor);
      if constexpr (std::is_same_v<std::remove_cv_t<decltype(Descriptor::pointer)>, decltype(Member)>) {
        if (Descriptor::pointer == Member) found = index;
      }
      ++index;
    });
    return found;
  }
};

namespace layout_detail {
template <class Record>
struct LayoutMaker;
}  // namespace layout_detail

// The layout of Record, compiled from its description.
template <class Record>
inline constexpr RecordLayout kLayoutOf = layout_detail::LayoutMaker<Record>::make();

namespace layout_detail {

template <class Enum>
constexpr auto enumIdentifiers() {
  using Enumerators = describe::describe_enumerators<Enum>;
  static_assert(std::is_same_v<std::underlying_type_t<Enum>, int>);
  std::array<std::string_view, mp11::mp_size<Enumerators>::value> identifiers{};
  std::size_t ordinal = 0;
  mp11::mp_for_each<Enumerators>([&](auto descriptor) {
    // Written by ordinal: the identifiers must be the values 0, 1, 2... in order.
    if (static_cast<std::size_t>(descriptor.value) != ordinal) throw "enumerators out of ordinal order";
    identifiers[ordinal++] = descriptor.name;
  });
  return identifiers;
}

template <class Enum>
inline constexpr auto kIdentifiersOf = enumIdentifiers<Enum>();

template <class Enum>
inline constexpr EnumLayout kEnumLayoutOf{
    kIdentifiersOf<Enum>,
    [](const void* value) { return static_cast<int>(*static_cast<const Enum*>(value)); },
    [](void* value, int ordinal) { *static_cast<Enum*>(value) = static_cast<Enum>(ordinal); },
};

// The field of a member of type Value that Reach finds in a Holder.
template <class Holder, class Value, class Reach>
constexpr FieldLayout fieldOf(std::string_view name, Reach) {
  const auto address = [](void* holder) -> void* { return &Reach{}(*static_cast<Holder*>(holder)); };
  if constexpr (std::is_same_v<Value, Guid>) {
    return {name, FieldKind::Int32,
            [](void* holder) -> void* { return &Reach{}(*static_cast<Holder*>(holder)).value; }};
  } else if constexpr (std::is_same_v<Value, std::int32_t>) {
    return {name, FieldKind::Int32, address};
  } else if constexpr (std::is_same_v<Value, std::int64_t>) {
    return {name, FieldKind::Int64, address};
  } else if constexpr (std::is_same_v<Value, Money>) {
    return {name, FieldKind::Money, address};
  } else if constexpr (std::is_same_v<Value, std::string>) {
    return {name, FieldKind::Text, address};
  } else if constexpr (std::is_same_v<Value, bool>) {
    return {name, FieldKind::Bool, address};
  } else if constexpr (std::is_same_v<Value, DateTime>) {
    return {name, FieldKind::DateTime, address};
  } else if constexpr (describe::has_describe_enumerators<Value>::value) {
    return {name, FieldKind::Enum, address, nullptr, &kEnumLayoutOf<Value>};
  } else if constexpr (kIsList<Value>) {
    // The layout's vector operations take the list as its std::vector.
    using Records = std::vector<typename Value::value_type>;
    return {name, FieldKind::List,
            [](void* holder) -> void* { return static_cast<Records*>(&Reach{}(*static_cast<Holder*>(holder))); },
            &kLayoutOf<typename Value::value_type>};
  } else if constexpr (kIsVector<Value>) {
    return {name, FieldKind::Array, address, &kLayoutOf<typename Value::value_type>};
  } else {
    return {name, FieldKind::Record, address, &kLayoutOf<Value>};
  }
}

// Reaches the member a descriptor names, in a Holder that is or derives from its record.
template <class Descriptor>
struct ByPointer {
  template <class Holder>
  constexpr auto& operator()(Holder& holder) const {
    return holder.*Descriptor::pointer;
  }
};

// The number of fields of Record: its own members, then its bases'.
template <class Record>
constexpr std::size_t fieldCount() {
  std::size_t count = mp11::mp_size<OwnMembers<Record>>::value;
  mp11::mp_for_each<Bases<Record>>([&](auto base) { count += fieldCount<typename decltype(base)::type>(); });
  return count;
}

// Appends the fields of Record's description, reached in a Holder, from `at`.
template <class Holder, class Record, std::size_t N>
constexpr void appendFields(std::array<FieldLayout, N>& fields, std::size_t& at) {
  mp11::mp_for_each<OwnMembers<Record>>([&](auto descriptor) {
    using Descriptor = decltype(descriptor);
    using Value = std::remove_cvref_t<decltype(std::declval<Record&>().*Descriptor::pointer)>;
    fields[at++] = fieldOf<Holder, Value>(Descriptor::name, ByPointer<Descriptor>{});
  });
  mp11::mp_for_each<Bases<Record>>([&](auto base) { appendFields<Holder, typename decltype(base)::type>(fields, at); });
}

template <class Record>
constexpr auto describedFields() {
  std::array<FieldLayout, fieldCount<Record>()> fields{};
  std::size_t at = 0;
  appendFields<Record, Record>(fields, at);
  return fields;
}

// Reaches the I-th member of a TextsOf.
template <std::size_t I>
struct ByIndex {
  template <class Holder>
  constexpr auto& operator()(Holder& holder) const {
    return std::get<I>(holder.members);
  }
};

template <class Record>
constexpr auto textFields() {
  using Texts = TextsOf<Record>;
  std::array<FieldLayout, mp11::mp_size<OwnMembers<Record>>::value> fields{};
  mp11::mp_for_each<mp11::mp_iota_c<fields.size()>>([&](auto index) {
    constexpr std::size_t kIndex = decltype(index)::value;
    using Descriptor = mp11::mp_at_c<OwnMembers<Record>, kIndex>;
    using Value = std::tuple_element_t<kIndex, decltype(Texts::members)>;
    fields[kIndex] = fieldOf<Texts, Value>(Descriptor::name, ByIndex<kIndex>{});
  });
  return fields;
}

template <class Record>
inline constexpr auto kFieldsOf = describedFields<Record>();

template <class Record>
inline constexpr auto kFieldsOf<TextsOf<Record>> = textFields<Record>();

template <class Record>
struct LayoutMaker {
  static constexpr RecordLayout make() {
    using Records = std::vector<Record>;
    return {
        layout_detail::kFieldsOf<Record>,
        [](void* record) { *static_cast<Record*>(record) = Record{}; },
        [](const void* records) { return static_cast<const Records*>(records)->size(); },
        [](const void* records, std::size_t index) -> const void* {
          return &(*static_cast<const Records*>(records))[index];
        },
        [](void* records) -> void* { return &static_cast<Records*>(records)->emplace_back(); },
        [](void* records, std::size_t count) { static_cast<Records*>(records)->resize(count); },
    };
  }
};

}  // namespace layout_detail

}  // namespace korvo::documents
