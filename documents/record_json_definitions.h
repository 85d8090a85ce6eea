/*
 * Supplies the bodies of RecordJson, which write and read through one kLayoutOf layout, for a .cpp
 * to instantiate.
 */
#pragma once

#include "documents/json_reader.h"
#include "documents/json_writer.h"
#include "documents/record_description.h"
#include "documents/record_json.h"
#include "documents/record_writer.h"

namespace korvo::documents {

template <class Record>
std::string RecordJson<Record>::write(const Record& record) {
  std::string out;
  out.reserve(256);
  JsonWriter writer(out);
  writeRecord(writer, kLayoutOf<Record>, &record);
  return out;
}

template <class Record>
Record RecordJson<Record>::read(std::string_view json, const JsonReadOptions& options) {
  // Starts value-initialised, so a member without an initialiser of its own is also zero.
  Record record{};
  readRecord(json, kLayoutOf<Record>, &record, options);
  return record;
}

}  // namespace korvo::documents
