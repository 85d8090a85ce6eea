#include "cloud/receber_update.h"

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

}  // namespace

std::string TReceberUpdate::ToJsonString() const { return recordToJson(kUpdate, *this); }
TReceberUpdate TReceberUpdate::FromJsonString(std::string_view json) { return recordFromJson<Update>(json, kUpdate); }

std::string TReceberUpdateArray::ToJsonString() const { return recordToJson(kUpdates, *this); }
TReceberUpdateArray TReceberUpdateArray::FromJsonString(std::string_view json) {
  return recordFromJson<Updates>(json, kUpdates);
}

}  // namespace korvo::cloud
