/*
 * Fills a record from JSON text while the parser reports it, guided by a RecordLayout that names
 * the fields and their kinds. RecordFiller keeps a stack of frames for the structures it is
 * filling, and an event acts on the top frame according to its type. A value that cannot be
 * converted does not stop the parser: its error is kept, later events are ignored, and it is
 * thrown once the whole text has parsed. Text that fails to parse and is not well-formed UTF-8 is
 * repaired and read again by a new filler.
 */
#include "documents/json_reader.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "documents/iso8601.h"
#include "documents/json_writer.h"
#include "documents/number_text.h"
#include "documents/record_layout.h"
#include "documents/utf8.h"
#include "platform/ascii.h"
#include "platform/decimal.h"

namespace korvo::documents {
namespace {

using Json = nlohmann::json;

using platform::equalsIgnoringAsciiCase;

// One JSON scalar as the parser reports it; `text` holds a number's own text
// or a string's value.
struct Scalar {
  enum class Type : std::uint8_t { Null, Bool, Signed, Unsigned, Float, String } type;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;
  // A view of the parser's own string, to be used only during the event that delivered it; a field
  // must take a copy.
  std::string_view text;

  // Lets a text field accept any scalar: true becomes "true", null becomes an empty string, and a
  // fraction keeps its spelling, so 1.50 stays "1.50".
  std::string asText() const {
    switch (type) {
      case Type::Bool:
        return boolean ? "true" : "false";
      case Type::Signed:
        return std::to_string(integer);
      case Type::Unsigned:
        return std::to_string(unsignedInteger);
      case Type::Null:
        return {};
      case Type::Float:
      case Type::String:
        break;
    }
    return std::string(text);
  }
};

// A number that does not fit gives 0 instead of an error: 2147483648 read into a 32-bit field
// becomes 0. Null, true, false and text that parseDecimal refuses give 0 as well.
template <class Integer>
Integer wholeOrZero(const Scalar& value) {
  using Limits = std::numeric_limits<Integer>;
  switch (value.type) {
    case Scalar::Type::Signed:
      return value.integer >= Limits::min() && value.integer <= Limits::max() ? static_cast<Integer>(value.integer) : 0;
    case Scalar::Type::Unsigned:
      return value.unsignedInteger <= static_cast<std::uint64_t>(Limits::max())
                 ? static_cast<Integer>(value.unsignedInteger)
                 : 0;
    case Scalar::Type::Float:
    case Scalar::Type::String: {
      return parseDecimal<Integer>(value.text).value_or(0);
    }
    case Scalar::Type::Null:
    case Scalar::Type::Bool:
      break;
  }
  return 0;
}

// Unlike wholeOrZero, a whole number out of range throws, and assignScalar turns that into an
// error naming the member. Text that is no number still gives zero money.
Money moneyOf(const Scalar& value) {
  // The largest whole amount whose product with kScale still fits in 64 bits; testing against it
  // first keeps the multiplications below from overflowing.
  constexpr auto kMaxWhole = std::numeric_limits<std::int64_t>::max() / Money::kScale;
  switch (value.type) {
    case Scalar::Type::Signed:
      if (value.integer > kMaxWhole || value.integer < -kMaxWhole) throw Error("Money value out of range");
      return Money::fromUnits(value.integer * Money::kScale);
    case Scalar::Type::Unsigned:
      if (value.unsignedInteger > static_cast<std::uint64_t>(kMaxWhole)) throw Error("Money value out of range");
      return Money::fromUnits(static_cast<std::int64_t>(value.unsignedInteger) * Money::kScale);
    case Scalar::Type::Float:
    case Scalar::Type::String:
      return moneyFromNumberText(value.text).value_or(Money());
    case Scalar::Type::Null:
    case Scalar::Type::Bool:
      break;
  }
  return Money();
}

// Null gives a default DateTime, but an empty string is an error, because parseIso8601 finds no
// year in it.
DateTime dateTimeOf(const Scalar& value) {
  switch (value.type) {
    case Scalar::Type::Null:
      return DateTime{};
    case Scalar::Type::Bool:
      throw Error("'" + value.asText() + "' is not a valid ISO 8601 date-time");
    case Scalar::Type::Signed:
    case Scalar::Type::Unsigned:
      // The basic date form is also a valid JSON number: 20240310 is turned back into text and
      // read as 10 March 2024.
      return parseIso8601(value.asText());
    case Scalar::Type::Float:
    case Scalar::Type::String:
      break;
  }
  return parseIso8601(value.text);
}

// Receives the parser's events and fills the record as they come, so that no
// document tree is built in between.
class RecordFiller {
 public:
  // The bottom frame stands for the caller's record and stays for the filler's whole life, so
  // top() always has a frame to return. The filler keeps pointers to layout and record, which must
  // outlive it.
  RecordFiller(const RecordLayout& layout, void* record, NullEntry nullEntry) : nullEntry_(nullEntry) {
    frames_.reserve(8);
    frames_.push_back(recordFrame(layout, record));
  }

  // nlohmann's SAX interface.
  bool null() { return onScalar(Scalar{Scalar::Type::Null, false, 0, 0, {}}); }
  bool boolean(bool value) { return onScalar(Scalar{Scalar::Type::Bool, value, 0, 0, {}}); }
  bool number_integer(std::int64_t value) { return onScalar(Scalar{Scalar::Type::Signed, false, value, 0, {}}); }
  bool number_unsigned(std::uint64_t value) { return onScalar(Scalar{Scalar::Type::Unsigned, false, 0, value, {}}); }
  // The double is ignored and the number's own text passed on, so that a decimal such as 0.1
  // reaches Money without binary rounding.
  bool number_float(double, const std::string& text) {
    return onScalar(Scalar{Scalar::Type::Float, false, 0, 0, text});
  }
  bool string(std::string& value) { return onScalar(Scalar{Scalar::Type::String, false, 0, 0, value}); }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return onStartObject(); }
  bool key(std::string& name) { return onKey(name); }
  bool end_object() { return onEnd(); }
  bool start_array(std::size_t) { return onStartArray(); }
  bool end_array() { return onEnd(); }
  // Returning false makes the parse itself report failure, which readRecord tells apart from a
  // conversion error kept in error_.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  // The first conversion error met, thrown once the whole text proved to be JSON.
  void throwIfFailed() const {
    if (failed_) throw Error(error_);
  }

 private:
  // Root behaves like Record but is not popped. A list in object form takes a ListObject frame,
  // with a ListHelper or ListItems frame above it while that member's array is open; parent() of
  // those two is therefore the ListObject.
  enum class FrameType : std::uint8_t { Root, Record, Array, ListObject, ListHelper, ListItems };
  enum class ListMember : std::uint8_t { None, ListHelper, Items };

  struct Frame {
    FrameType type;
    const RecordLayout* layout;  // the record's, or the entries' for arrays and lists
    void* target;                // the record, or the std::vector of entries
    // Record: the field of the member being read; Array and ListObject: their own field.
    const FieldLayout* field = nullptr;
    ListMember listMember = ListMember::None;
    std::int64_t count = -1;  // ListObject: the count of "listHelper"; -1 until read
    bool sawItems = false;
    std::size_t index = 0;                // ListHelper and ListItems: elements seen so far
    std::size_t firstMissing = SIZE_MAX;  // ListObject: first element of "items" that is no entry object
    bool ended = false;                   // Array: an absent entry ended the entries read
  };

  static Frame recordFrame(const RecordLayout& layout, void* record) { return {FrameType::Root, &layout, record}; }

  // The event handlers return early once failed_ is set, so the first error is the one that stays.
  void fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
  }
  void failMember(const FieldLayout& field, std::string_view detail) {
    fail("Invalid value for member \"" + memberNameOf(field.name) + "\": " + std::string(detail));
  }
  // `list` is the ListObject frame, whose field is the list member.
  void failList(const Frame& list, std::string_view detail) {
    fail("Invalid list object for member \"" + memberNameOf(list.field->name) + "\": " + std::string(detail));
  }
  // A value that is read no further: structures are skipped to their end.
  void skipStructure() { skipDepth_ = 1; }

  bool ignoring() const { return failed_ || skipDepth_ > 0; }

  // Pushing a frame can move the vector's storage, so a reference obtained here must not be used
  // after a push_back.
  Frame& top() { return frames_.back(); }
  Frame& parent() { return frames_[frames_.size() - 2]; }

  static const FieldLayout* findField(std::string_view name, const FieldLayout* from, const FieldLayout* to) {
    for (; from != to; ++from) {
      // Layout names carry a leading F that the JSON names lack: "diasVencimento" matches
      // FDiasVencimento.
      if (equalsIgnoringAsciiCase(name, from->name.substr(1))) return from;
    }
    return nullptr;
  }

  bool onKey(std::string_view name) {
    if (ignoring()) return true;
    auto& frame = top();
    if (frame.type == FrameType::Root || frame.type == FrameType::Record) {
      // Members mostly come in layout order: start looking after the last match.
      const auto fields = frame.layout->fields;
      const auto* next = frame.field == nullptr ? fields.data() : frame.field + 1;
      frame.field = findField(name, next, fields.data() + fields.size());
      // Covers the fields before the starting point, the last match included, so members in
      // another order and repeated keys are found too. If this also fails, field stays null, the
      // member's value is ignored, and the next key searches from the first field.
      if (frame.field == nullptr) frame.field = findField(name, fields.data(), next);
    } else if (frame.type == FrameType::ListObject) {
      frame.listMember = equalsIgnoringAsciiCase(name, "listHelper") ? ListMember::ListHelper
                         : equalsIgnoringAsciiCase(name, "items")    ? ListMember::Items
                                                                     : ListMember::None;
    }
    return true;
  }

  bool onScalar(const Scalar& value) {
    if (ignoring()) return true;
    auto& frame = top();
    switch (frame.type) {
      case FrameType::Root:
      case FrameType::Record:
        if (frame.field != nullptr) assignScalar(*frame.field, frame.field->address(frame.target), value);
        break;
      case FrameType::Array:
        if (frame.ended) break;
        // With endsTheEntries a null closes the array early: of three entries with a null second,
        // only the first is kept, and whatever follows is passed over without an error.
        if (value.type == Scalar::Type::Null && nullEntry_ == NullEntry::endsTheEntries) {
          frame.ended = true;
        } else {
          failMember(*frame.field, value.type == Scalar::Type::Null ? "an entry is null" : "an entry is not an object");
        }
        break;
      case FrameType::ListObject:
        if (frame.listMember == ListMember::ListHelper) failList(frame, "\"listHelper\" is not an array");
        if (frame.listMember == ListMember::Items) failList(frame, "\"items\" is not an array");
        break;
      case FrameType::ListHelper:
        takeCount(value);
        break;
      case FrameType::ListItems:
        noteMissingEntry(frame);
        break;
    }
    return true;
  }

  // The casts rely on the layout: field.kind must name the real type behind target. Null resets or
  // empties most kinds, but a List refuses it.
  void assignScalar(const FieldLayout& field, void* target, const Scalar& value) {
    try {
      switch (field.kind) {
        case FieldKind::Int32:
          *static_cast<std::int32_t*>(target) = wholeOrZero<std::int32_t>(value);
          return;
        case FieldKind::Int64:
          *static_cast<std::int64_t*>(target) = wholeOrZero<std::int64_t>(value);
          return;
        case FieldKind::Money:
          *static_cast<Money*>(target) = moneyOf(value);
          return;
        case FieldKind::Text:
          *static_cast<std::string*>(target) = value.asText();
          return;
        case FieldKind::DateTime:
          *static_cast<DateTime*>(target) = dateTimeOf(value);
          return;
        case FieldKind::Bool:
          // A null event carries boolean = false, so null writes false here. Numbers and strings
          // such as "true" are refused.
          if (value.type == Scalar::Type::Bool || value.type == Scalar::Type::Null) {
            *static_cast<bool*>(target) = value.boolean;
          } else {
            failMember(field, "not true or false");
          }
          return;
        case FieldKind::Enum:
          assignEnum(field, target, value);
          return;
        case FieldKind::Record:
          if (value.type == Scalar::Type::Null) {
            field.element->reset(target);
          } else {
            failMember(field, "not an object");
          }
          return;
        case FieldKind::Array:
          if (value.type == Scalar::Type::Null) {
            field.element->truncate(target, 0);
          } else {
            failMember(field, "not an array");
          }
          return;
        case FieldKind::List:
          failMember(field, value.type == Scalar::Type::Null ? "the list is null" : "not a list object");
          return;
      }
    } catch (const Error& error) {
      // Errors thrown by the conversions do not know the member; its name is added here, and the
      // exception does not travel through the parser.
      failMember(field, error.what());
    }
  }

  // Identifiers match in any ASCII case, and the position in the list is what gets stored:
  // "stPagos" is third in TSituacao and stores 2. Null stores 0; a number is refused, even one
  // that would be a valid position.
  void assignEnum(const FieldLayout& field, void* target, const Scalar& value) {
    if (value.type == Scalar::Type::Null) {
      field.enumeration->set(target, 0);
      return;
    }
    const auto& identifiers = field.enumeration->identifiers;
    if (value.type == Scalar::Type::String) {
      for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (equalsIgnoringAsciiCase(value.text, identifiers[i])) {
          field.enumeration->set(target, static_cast<int>(i));
          return;
        }
      }
    }
    failMember(field, "not one of the enumeration's identifiers");
  }

  void takeCount(const Scalar& value) {
    auto& list = parent();
    // The frame's index counts the values of "listHelper": [2] sets the count to 2, while the
    // second value of [2,3] is an error.
    if (top().index++ > 0) {
      failList(list, "\"listHelper\" holds more than one value");
      return;
    }
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
    // Only integers from 0 to the 32-bit maximum count; 2.0 arrives as a Float and is refused.
    if (value.type == Scalar::Type::Signed && value.integer >= 0 && value.integer <= kMaxCount) {
      list.count = value.integer;
    } else if (value.type == Scalar::Type::Unsigned && value.unsignedInteger <= kMaxCount) {
      list.count = static_cast<std::int64_t>(value.unsignedInteger);
    } else {
      failList(list, "\"listHelper\" does not hold a count");
    }
  }

  bool pastCount(const Frame& items) {
    const auto count = parent().count;
    // While the count is unknown (-1) nothing is past it, so "items" sent before "listHelper" are
    // all read and finishList cuts them. With a count of 2, indexes 0 and 1 are within it and
    // index 2 is past.
    return count >= 0 && items.index >= static_cast<std::size_t>(count);
  }

  // An element of "items" that is no entry object; only an error if it lies within the count.
  void noteMissingEntry(Frame& items) {
    auto& list = parent();
    // Whether the gap is an error may depend on a count still to come, so only its place is noted.
    // The minimum keeps the first gap.
    if (!pastCount(items)) list.firstMissing = std::min(list.firstMissing, items.index);
    ++items.index;
  }

  bool onStartObject() {
    if (failed_) return true;
    if (skipDepth_ > 0) {
      // Structures inside a skipped one are only counted, so that onEnd knows which closing
      // bracket ends the skip.
      ++skipDepth_;
      return true;
    }
    auto& frame = top();
    // The document's own object opens no new frame, since the Root frame is already there. The
    // reset clears what the record held before, so members absent from the text end up with the
    // layout's reset values.
    if (frame.type == FrameType::Root && !rootOpened_) {
      rootOpened_ = true;
      frame.layout->reset(frame.target);
      return true;
    }
    switch (frame.type) {
      case FrameType::Root:
      case FrameType::Record: {
        if (frame.field == nullptr) {
          skipStructure();
          return true;
        }
        const auto& field = *frame.field;
        void* target = field.address(frame.target);
        if (field.kind == FieldKind::Record) {
          // Starting from a reset record means that a repeated member replaces the earlier one
          // instead of merging with it.
          field.element->reset(target);
          frames_.push_back({FrameType::Record, field.element, target});
        } else if (field.kind == FieldKind::List) {
          field.element->truncate(target, 0);
          frames_.push_back({FrameType::ListObject, field.element, target, &field});
        } else {
          failMember(field, "an object where a value is expected");
        }
        return true;
      }
      case FrameType::Array: {
        if (frame.ended) {
          skipStructure();
          return true;
        }
        // The entry's address lies inside the array's storage. It holds while the entry is being
        // filled, because the next append to the same array comes only after this entry's frame is
        // popped.
        void* entry = frame.layout->append(frame.target);
        frames_.push_back({FrameType::Record, frame.layout, entry});
        return true;
      }
      case FrameType::ListObject:
        if (frame.listMember == ListMember::ListHelper) failList(frame, "\"listHelper\" is not an array");
        if (frame.listMember == ListMember::Items) failList(frame, "\"items\" is not an array");
        skipStructure();
        return true;
      case FrameType::ListHelper:
        failList(parent(), "\"listHelper\" does not hold a count");
        return true;
      case FrameType::ListItems: {
        // The place is judged before the index moves on. Entries past the count are skipped
        // unread, so a wrong value inside them raises no error.
        const bool past = pastCount(frame);
        ++frame.index;
        if (past) {
          skipStructure();
          return true;
        }
        void* entry = frame.layout->append(frame.target);
        frames_.push_back({FrameType::Record, frame.layout, entry});
        return true;
      }
    }
    return true;
  }

  bool onStartArray() {
    if (failed_) return true;
    if (skipDepth_ > 0) {
      ++skipDepth_;
      return true;
    }
    auto& frame = top();
    switch (frame.type) {
      case FrameType::Root:
      case FrameType::Record: {
        if (frame.field == nullptr) {
          skipStructure();
          return true;
        }
        const auto& field = *frame.field;
        if (field.kind == FieldKind::Array) {
          void* target = field.address(frame.target);
          // Emptied first, so a repeated array member leaves only the entries of its last
          // occurrence.
          field.element->truncate(target, 0);
          frames_.push_back({FrameType::Array, field.element, target, &field});
        } else if (field.kind == FieldKind::List) {
          failMember(field, "a list must come as {\"listHelper\":[n],\"items\":[...]}");
        } else {
          failMember(field, "an array where a value is expected");
        }
        return true;
      }
      case FrameType::Array:
        if (frame.ended) {
          skipStructure();
        } else {
          failMember(*frame.field, "an entry is not an object");
        }
        return true;
      case FrameType::ListObject:
        if (frame.listMember == ListMember::ListHelper) {
          frames_.push_back({FrameType::ListHelper, frame.layout, frame.target});
        } else if (frame.listMember == ListMember::Items) {
          // A second "items" starts over: the entries and the gap noted for the first one are
          // dropped, and sawItems lets finishList tell an empty array from an absent one.
          frame.sawItems = true;
          frame.firstMissing = SIZE_MAX;
          frame.layout->truncate(frame.target, 0);
          frames_.push_back({FrameType::ListItems, frame.layout, frame.target});
        } else {
          skipStructure();
        }
        return true;
      case FrameType::ListHelper:
        failList(parent(), "\"listHelper\" does not hold a count");
        return true;
      case FrameType::ListItems:
        // An array in place of an entry counts as a gap, like a null, and its contents are then
        // skipped.
        noteMissingEntry(frame);
        skipStructure();
        return true;
    }
    return true;
  }

  bool onEnd() {
    // After a failure frames are no longer pushed or popped, so the stack stops matching the text;
    // the handlers return before looking at it.
    if (failed_) return true;
    if (skipDepth_ > 0) {
      --skipDepth_;
      return true;
    }
    auto& frame = top();
    switch (frame.type) {
      // The closing brace of the document leaves the Root frame in place.
      case FrameType::Root:
        return true;
      case FrameType::ListHelper:
        // An empty "listHelper":[] delivers no value, so takeCount did not run and the fault has
        // to be found here.
        if (frame.index == 0) failList(parent(), "\"listHelper\" does not hold a count");
        break;
      case FrameType::ListObject:
        // Must run before pop_back, since it reads the frame that is about to go.
        finishList(frame);
        break;
      case FrameType::Record:
      case FrameType::Array:
      case FrameType::ListItems:
        break;
    }
    frames_.pop_back();
    return true;
  }

  // Settles the list when its object closes, as the two members may come in either order. Take
  // "items" of object, null, object, sent first: firstMissing is 1 and two entries were appended.
  // A later count of 1 keeps the first entry, while a count of 2 is an error, because gap 1 lies
  // within it.
  void finishList(const Frame& list) {
    if (list.count < 0) {
      failList(list, "\"listHelper\" is missing");
      return;
    }
    const auto count = static_cast<std::size_t>(list.count);
    if (!list.sawItems) {
      // A count of 0 needs no "items"; the list was already emptied when its object opened.
      if (count != 0) failList(list, "\"items\" is missing");
      return;
    }
    // The entries appended so far are the object elements before the first
    // missing one, so the check below also covers "items" sent before "listHelper".
    if (list.firstMissing < count) {
      failList(list, "entry " + std::to_string(list.firstMissing) + " of the count is not an object");
    } else if (list.layout->size(list.target) < count) {
      failList(list, "\"items\" holds fewer entries than \"listHelper\" counts");
    } else {
      list.layout->truncate(list.target, count);
    }
  }

  NullEntry nullEntry_;
  std::vector<Frame> frames_;
  // Open structures within the one being skipped, itself included; 0 means events are used.
  // Skipping {"a":[1]} goes through 1, 2, 1 and 0.
  int skipDepth_ = 0;
  bool rootOpened_ = false;
  bool failed_ = false;
  std::string error_;
};

// Looks past a UTF-8 byte order mark and JSON whitespace at the first character only. It keeps
// top-level arrays and scalars from the filler, whose Root frame expects an object first.
bool startsWithObject(std::string_view json) {
  if (json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);
  const auto first = json.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && json[first] == '{';
}

bool fill(std::string_view json, RecordFiller& filler, std::size_t maxDepth) {
  return platform::saxParseWithDepthLimit(json, filler, maxDepth);
}

}  // namespace

// Layout must describe the type that record points to. The fields are written during the parse, so
// after an error the record may be partly filled.
void readRecord(std::string_view json, const RecordLayout& layout, void* record, const JsonReadOptions& options) {
  if (!startsWithObject(json)) throw Error(std::string(kNotAValidObject));
  RecordFiller filler(layout, record, options.nullEntry);
  if (fill(json, filler, options.maxDepth)) {
    // Comes after the full parse on purpose: text that is malformed further on is reported as no
    // valid object, not by its first bad value.
    filler.throwIfFailed();
    return;
  }
  // Text that only fails for bytes outside UTF-8 is read as the family's
  // programs decode it, with U+FFFD in their place.
  if (isWellFormedUtf8(json)) throw Error(std::string(kNotAValidObject));
  const auto repaired = repairUtf8(json);
  // A new filler is needed because the first stopped midway, with frames and perhaps an error left
  // over. Its opening object resets the record, which clears what the first attempt wrote.
  RecordFiller again(layout, record, options.nullEntry);
  if (!fill(repaired, again, options.maxDepth)) throw Error(std::string(kNotAValidObject));
  again.throwIfFailed();
}

}  // namespace korvo::documents
