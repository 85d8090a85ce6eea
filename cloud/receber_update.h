#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace korvo::cloud {

// One receivable, named by its ERP key, with the cloud identifier to set.
struct TReceberUpdate {
  std::int32_t FREC_MCX = 0;
  std::int32_t FREC_FIL = 0;
  DateTime FREC_DTA;
  std::int32_t FREC_GUID = 0;
  std::int32_t FREC_PAR = 0;
  std::int32_t FREC_PER = 0;

  std::string ToJsonString() const;
  static TReceberUpdate FromJsonString(std::string_view json);
  friend bool operator==(const TReceberUpdate&, const TReceberUpdate&) = default;
};

// A batch of updates; its list travels as {"listHelper":[n],"items":[...]}.
struct TReceberUpdateArray {
  std::vector<TReceberUpdate> FItems;

  std::string ToJsonString() const;
  static TReceberUpdateArray FromJsonString(std::string_view json);
  // As FromJsonString, but a batch that is to be written into the ERP
  // database: every entry's "rEC_GUID" must be a whole number (a JSON integer
  // or a text of decimal digits) that fits the column. Where FromJsonString
  // reads anything else as 0 (which would stamp identifier 0 on receivables),
  // this throws korvo::Error naming the entry.
  static TReceberUpdateArray FromJsonStringParaGravar(std::string_view json);
  friend bool operator==(const TReceberUpdateArray&, const TReceberUpdateArray&) = default;
};

}  // namespace korvo::cloud
