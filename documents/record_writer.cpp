/*
 * Turns a record into JSON by walking its layout, without knowing the record's type. writeRecord
 * passes each field's address to writeField, which casts it by kind and comes back to writeRecord
 * for nested records and vector elements. The recursion goes as deep as the records nest, and each
 * begin call on the writer needs its matching end call.
 */
#include "documents/record_writer.h"

#include <cstdint>

#include "documents/record_layout.h"

namespace korvo::documents {
namespace {

void writeRecords(JsonWriter& writer, const RecordLayout& element, const void* records) {
  writer.beginArray();
  const auto count = element.size(records);
  for (std::size_t i = 0; i < count; ++i) writeRecord(writer, element, element.at(records, i));
  writer.endArray();
}

// The casts are unchecked: value must point at the very type that the kind names. A Guid arrives
// as the address of its inner std::int32_t.
void writeField(JsonWriter& writer, const FieldLayout& field, const void* value) {
  switch (field.kind) {
    case FieldKind::Int32:
      writer.integer(*static_cast<const std::int32_t*>(value));
      return;
    case FieldKind::Int64:
      writer.integer(*static_cast<const std::int64_t*>(value));
      return;
    case FieldKind::Money:
      writer.money(*static_cast<const Money*>(value));
      return;
    case FieldKind::Text:
      writer.text(*static_cast<const std::string*>(value));
      return;
    case FieldKind::Bool:
      writer.boolean(*static_cast<const bool*>(value));
      return;
    case FieldKind::DateTime:
      writer.dateTime(*static_cast<const DateTime*>(value));
      return;
    case FieldKind::Enum: {
      const auto& identifiers = field.enumeration->identifiers;
      // A negative value becomes a huge size_t, so the single comparison below catches it too: -1
      // is written as the number -1.
      const auto ordinal = static_cast<std::size_t>(field.enumeration->get(value));
      // An ordinal outside the enumeration cannot be named; it is written as its number.
      if (ordinal < identifiers.size()) {
        writer.text(identifiers[ordinal]);
      } else {
        writer.integer(static_cast<std::int64_t>(field.enumeration->get(value)));
      }
      return;
    }
    case FieldKind::Record:
      writeRecord(writer, *field.element, value);
      return;
    case FieldKind::Array:
      writeRecords(writer, *field.element, value);
      return;
    case FieldKind::List:
      writer.beginObject();
      writer.key("listHelper");
      writer.beginArray();
      // The count sits alone in its own array: two records give [2], an empty list gives [0] with
      // empty items.
      writer.integer(static_cast<std::int64_t>(field.element->size(value)));
      writer.endArray();
      writer.key("items");
      writeRecords(writer, *field.element, value);
      writer.endObject();
      return;
  }
}

}  // namespace

void writeRecord(JsonWriter& writer, const RecordLayout& layout, const void* record) {
  writer.beginObject();
  for (const auto& field : layout.fields) {
    writer.fieldKey(field.name);
    writeField(writer, field, field.addressOf(record));
  }
  writer.endObject();
}

}  // namespace korvo::documents
