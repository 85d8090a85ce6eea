#pragma once

#include <boost/describe/class.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "documents/record_json.h"
#include "documents/record_kinds.h"
#include "platform/date_time.h"
#include "platform/json_depth.h"

namespace korvo::documents {

// One receivable, named by its ERP key, with the cloud identifier to set.
struct TReceberUpdate {
  std::int32_t FREC_MCX = 0;
  std::int32_t FREC_FIL = 0;
  DateTime FREC_DTA;
  Guid FREC_GUID;
  std::int32_t FREC_PAR = 0;
  std::int32_t FREC_PER = 0;

  std::string ToJsonString() const { return RecordJson<TReceberUpdate>::write(*this); }
  static TReceberUpdate FromJsonString(std::string_view json) { return RecordJson<TReceberUpdate>::read(json); }
  friend bool operator==(const TReceberUpdate&, const TReceberUpdate&) = default;
};
BOOST_DESCRIBE_STRUCT(TReceberUpdate, (), (FREC_MCX, FREC_FIL, FREC_DTA, FREC_GUID, FREC_PAR, FREC_PER))

// What a batch to be written may hold.
struct ReceberBatchLimits {
  std::size_t maxJsonDepth = platform::kDefaultJsonMaxDepth;
  std::size_t maxEntries = 10000;
};

// A batch of updates; its list travels as {"listHelper":[n],"items":[...]}.
struct TReceberUpdateArray {
  List<TReceberUpdate> FItems;

  std::string ToJsonString() const { return RecordJson<TReceberUpdateArray>::write(*this); }
  static TReceberUpdateArray FromJsonString(std::string_view json) {
    return RecordJson<TReceberUpdateArray>::read(json);
  }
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
BOOST_DESCRIBE_STRUCT(TReceberUpdateArray, (), (FItems))

}  // namespace korvo::documents
