#pragma once

#include "documents/json_writer.h"

namespace korvo::documents {

struct RecordLayout;

// Writes a record as one JSON object: its fields in layout order, each by its
// kind; arrays as [...], lists in the list object form
// {"listHelper":[n],"items":[...]} with no spare null slots after the entries.
void writeRecord(JsonWriter& writer, const RecordLayout& layout, const void* record);

}  // namespace korvo::documents
