#include "cloud/receber_update.h"

#include <charconv>

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

using Update = TReceberUpdate;
constexpr FieldLayout kUpdateFields[] = {
    field<Update, &Update::FREC_MCX>("FREC_MCX"),   field<Update, &Update::FREC_FIL>("FREC_FIL"),
    field<Update, &Update::FREC_DTA>("FREC_DTA"),   field<Update, &Update::FREC_GUID>("FREC_GUID"),
    field<Update, &Update::FREC_PAR>("FREC_PAR"),   field<Update, &Update::FREC_PER>("FREC_PER"),
};
constexpr RecordLayout kUpdate = recordLayout<Update>(kUpdateFields);

using Updates = TReceberUpdateArray;
constexpr FieldLayout kUpdatesFields[] = {
    listField<Updates, &Updates::FItems>("FItems", kUpdate),
};
constexpr RecordLayout kUpdates = recordLayout<Updates>(kUpdatesFields);

// The same document with the identifier kept as the text it came in, so
// that a value the integer rules would turn into 0 can be told apart.
struct UpdateGuidText {
  std::int32_t FREC_MCX = 0;
  std::int32_t FREC_FIL = 0;
  DateTime FREC_DTA;
  std::string FREC_GUID;
  std::int32_t FREC_PAR = 0;
  std::int32_t FREC_PER = 0;
};
constexpr FieldLayout kUpdateGuidTextFields[] = {
    field<UpdateGuidText, &UpdateGuidText::FREC_MCX>("FREC_MCX"),
    field<UpdateGuidText, &UpdateGuidText::FREC_FIL>("FREC_FIL"),
    field<UpdateGuidText, &UpdateGuidText::FREC_DTA>("FREC_DTA"),
    field<UpdateGuidText, &UpdateGuidText::FREC_GUID>("FREC_GUID"),
    field<UpdateGuidText, &UpdateGuidText::FREC_PAR>("FREC_PAR"),
    field<UpdateGuidText, &UpdateGuidText::FREC_PER>("FREC_PER"),
};
constexpr RecordLayout kUpdateGuidText = recordLayout<UpdateGuidText>(kUpdateGuidTextFields);

struct UpdatesGuidText {
  std::vector<UpdateGuidText> FItems;
};
constexpr FieldLayout kUpdatesGuidTextFields[] = {
    listField<UpdatesGuidText, &UpdatesGuidText::FItems>("FItems", kUpdateGuidText),
};
constexpr RecordLayout kUpdatesGuidText = recordLayout<UpdatesGuidText>(kUpdatesGuidTextFields);

// A JSON integer arrives as its decimal text, a JSON string as itself; both
// follow the integer rules of the reader (one leading '+' allowed), except
// that anything else is refused instead of read as 0.
std::int32_t wholeGuid(const std::string& text, std::size_t entry) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits.front() == '+' || error != std::errc{} || end != digits.data() + digits.size()) {
    throw Error("rEC_GUID of entry " + std::to_string(entry) + " is not a whole number that fits the column: '" +
                text + "'");
  }
  return value;
}

}  // namespace

std::string TReceberUpdate::ToJsonString() const { return recordToJson(kUpdate, *this); }
TReceberUpdate TReceberUpdate::FromJsonString(std::string_view json) { return recordFromJson<Update>(json, kUpdate); }

std::string TReceberUpdateArray::ToJsonString() const { return recordToJson(kUpdates, *this); }
TReceberUpdateArray TReceberUpdateArray::FromJsonString(std::string_view json) {
  return recordFromJson<Updates>(json, kUpdates);
}

TReceberUpdateArray TReceberUpdateArray::FromJsonStringParaGravar(std::string_view json) {
  const auto read = recordFromJson<UpdatesGuidText>(json, kUpdatesGuidText);
  TReceberUpdateArray batch;
  batch.FItems.reserve(read.FItems.size());
  for (std::size_t i = 0; i < read.FItems.size(); ++i) {
    const auto& entry = read.FItems[i];
    batch.FItems.push_back({entry.FREC_MCX, entry.FREC_FIL, entry.FREC_DTA, wholeGuid(entry.FREC_GUID, i + 1),
                            entry.FREC_PAR, entry.FREC_PER});
  }
  return batch;
}

}  // namespace korvo::cloud
