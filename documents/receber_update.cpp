#include "documents/receber_update.h"

#include <cstdint>

#include "documents/iso8601.h"
#include "documents/json_reader.h"
#include "documents/record_json_definitions.h"
#include "platform/decimal.h"

namespace korvo::documents {
namespace {

// The batch with every member of an entry kept as the text it came in, so
// that a value the integer and date rules would turn into 0 can be told apart.
using BatchText = TextsOf<TReceberUpdateArray>;
using EntryText = TextsOf<TReceberUpdate>;

// The ERP columns the key members are compared with.
enum class Column : std::uint8_t { smallint, integer };

// A JSON integer arrives as its decimal text, a JSON string as itself; both
// follow the integer rules of the reader (one leading '+' allowed), except
// that anything else, and a value outside the column, is refused instead of
// read as 0.
std::int32_t wholeNumber(const std::string& text, std::string_view member, Column column, std::size_t entry) {
  const auto where = std::string(member) + " of entry " + std::to_string(entry);
  if (text.empty()) throw Error(where + " is missing, null or empty");
  std::optional<std::int32_t> value;
  if (column == Column::integer)
    value = parseDecimal<std::int32_t>(text);
  else if (const auto small = parseDecimal<std::int16_t>(text))
    value = *small;
  if (!value) throw Error(where + " is not a whole number that fits the column: '" + text + "'");
  return *value;
}

DateTime wellFormedDate(const std::string& text, std::size_t entry) {
  const auto where = "rEC_DTA of entry " + std::to_string(entry);
  if (text.empty()) throw Error(where + " is missing, null or empty");
  try {
    return parseIso8601(text);
  } catch (const Error&) {
    throw Error(where + " is not an ISO 8601 date-time: '" + text + "'");
  }
}

TReceberUpdate withCheckedKeys(const EntryText& read, std::size_t entry) {
  TReceberUpdate update;
  update.FREC_MCX = wholeNumber(read.get<&TReceberUpdate::FREC_MCX>(), "rEC_MCX", Column::integer, entry);
  update.FREC_FIL = wholeNumber(read.get<&TReceberUpdate::FREC_FIL>(), "rEC_FIL", Column::smallint, entry);
  update.FREC_DTA = wellFormedDate(read.get<&TReceberUpdate::FREC_DTA>(), entry);
  update.FREC_GUID = wholeNumber(read.get<&TReceberUpdate::FREC_GUID>(), "rEC_GUID", Column::integer, entry);
  update.FREC_PAR = wholeNumber(read.get<&TReceberUpdate::FREC_PAR>(), "rEC_PAR", Column::smallint, entry);
  update.FREC_PER = wholeNumber(read.get<&TReceberUpdate::FREC_PER>(), "rEC_PER", Column::smallint, entry);
  return update;
}

TReceberUpdate withCheckedGuid(const EntryText& read, std::size_t entry) {
  TReceberUpdate update;
  update.FREC_GUID = wholeNumber(read.get<&TReceberUpdate::FREC_GUID>(), "rEC_GUID", Column::integer, entry);
  // As the plain read: a date given must be one, a missing one is no error.
  if (!read.get<&TReceberUpdate::FREC_DTA>().empty())
    update.FREC_DTA = wellFormedDate(read.get<&TReceberUpdate::FREC_DTA>(), entry);
  return update;
}

template <class Check>
TReceberUpdateArray checkedBatch(std::string_view json, const ReceberBatchLimits& limits, Check check) {
  BatchText read;
  readRecord(json, kLayoutOf<BatchText>, &read, {.maxDepth = limits.maxJsonDepth});
  const auto& entries = read.get<&TReceberUpdateArray::FItems>();
  if (entries.size() > limits.maxEntries) {
    throw Error("The batch names " + std::to_string(entries.size()) + " entries, more than the " +
                std::to_string(limits.maxEntries) + " accepted");
  }
  TReceberUpdateArray batch;
  batch.FItems.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) batch.FItems.push_back(check(entries[i], i + 1));
  return batch;
}

}  // namespace

template struct RecordJson<TReceberUpdate>;
template struct RecordJson<TReceberUpdateArray>;

TReceberUpdateArray TReceberUpdateArray::FromJsonStringParaGravar(std::string_view json,
                                                                  const ReceberBatchLimits& limits) {
  return checkedBatch(json, limits, withCheckedKeys);
}

TReceberUpdateArray TReceberUpdateArray::FromJsonStringParaRemover(std::string_view json,
                                                                   const ReceberBatchLimits& limits) {
  return checkedBatch(json, limits, withCheckedGuid);
}

}  // namespace korvo::documents
