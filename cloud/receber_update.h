#pragma once

#include <string>
#include <string_view>

#include "cloud/record_table.h"

namespace korvo::cloud {

// One receivable, named by its ERP key, with the cloud identifier to set.
#define KORVO_CLOUD_TReceberUpdate(F)                                                               \
  F(INT32, FREC_MCX) F(INT32, FREC_FIL) F(DATETIME, FREC_DTA) F(GUID, FREC_GUID) F(INT32, FREC_PAR) \
  F(INT32, FREC_PER)

struct TReceberUpdate {
  KORVO_CLOUD_TReceberUpdate(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TReceberUpdate FromJsonString(std::string_view json);
  friend bool operator==(const TReceberUpdate&, const TReceberUpdate&) = default;
};

// A batch of updates; its list travels as {"listHelper":[n],"items":[...]}.
#define KORVO_CLOUD_TReceberUpdateArray(F) F(LIST, FItems, TReceberUpdate)

struct TReceberUpdateArray {
  KORVO_CLOUD_TReceberUpdateArray(KORVO_CLOUD_DECLARE)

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
