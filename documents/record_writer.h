#pragma once

#include <string>

#include "documents/json_writer.h"
#include "documents/record_layout.h"

namespace korvo::documents {

// Writes a record as one JSON object: its fields in table order, each by its
// kind; arrays as [...], lists in the list object form
// {"listHelper":[n],"items":[...]} with no spare null slots after the entries.
void writeRecord(JsonWriter& writer, const RecordLayout& layout, const void* record);

template <class Record>
std::string recordToJson(const RecordLayoutOf<Record>& layout, const Record& record) {
  std::string out;
  out.reserve(256);
  JsonWriter writer(out);
  writeRecord(writer, layout, &record);
  return out;
}

}  // namespace korvo::documents
