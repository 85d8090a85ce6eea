#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "documents/record_table.h"
#include "platform/json_depth.h"

namespace korvo::documents {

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

// What a batch to be written may hold.
struct ReceberBatchLimits {
  std::size_t maxJsonDepth = platform::kDefaultJsonMaxDepth;
  std::size_t maxEntries = 10000;
};

// A batch of updates; its list travels as {"listHelper":[n],"items":[...]}.
#define KORVO_CLOUD_TReceberUpdateArray(F) F(LIST, FItems, TReceberUpdate)

struct TReceberUpdateArray {
  KORVO_CLOUD_TReceberUpdateArray(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TReceberUpdateArray FromJsonString(std::string_view json);
  // As FromJsonString, but a batch whose identifiers are to be written into
  // the ERP database, where FromJsonString's reading of anything odd as 0
  // would stamp a receivable that no one named. Every entry's key members
  // "rEC_FIL", "rEC_PER", "rEC_PAR" (SMALLINT columns), "rEC_MCX" and
  // "rEC_GUID" (INTEGER columns) must be present, not null, and a whole
  // number that fits its column (a JSON integer or a text of decimal
  // digits); "rEC_DTA" must be present and an ISO 8601 date-time. A batch of
  // more than limits.maxEntries entries is refused whole. Throws
  // korvo::Error naming the entry and the member; JsonTooDeep past
  // limits.maxJsonDepth.
  static TReceberUpdateArray FromJsonStringParaGravar(std::string_view json, const ReceberBatchLimits& limits = {});
  // As FromJsonStringParaGravar for a batch that only names identifiers to
  // clear: "rEC_GUID" is checked so; the other members are not used (an
  // "rEC_DTA" given must still be ISO 8601) and read as 0.
  static TReceberUpdateArray FromJsonStringParaRemover(std::string_view json, const ReceberBatchLimits& limits = {});
  friend bool operator==(const TReceberUpdateArray&, const TReceberUpdateArray&) = default;
};

}  // namespace korvo::documents
