#pragma once

#include <string>
#include <string_view>

#include "documents/json_reader.h"

namespace korvo::documents {

// The JSON text of a described record and back, through its layout
// (documents/record_layout.h). Declared here so that a record's header stays
// light; a document's .cpp instantiates it for its records
// (documents/record_json_definitions.h).
template <class Record>
struct RecordJson {
  static std::string write(const Record& record);
  // See readRecord for how the text is read.
  static Record read(std::string_view json, const JsonReadOptions& options = {});
};

}  // namespace korvo::documents
