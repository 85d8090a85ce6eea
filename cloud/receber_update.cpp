#include "cloud/receber_update.h"

#include <charconv>

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

KORVO_CLOUD_DEFINE_LAYOUT(TReceberUpdate)
KORVO_CLOUD_DEFINE_LAYOUT(TReceberUpdateArray)

// The same batch with each identifier kept as the text it came in, so that a
// value the integer rules would turn into 0 can be told apart: the same
// tables, with GUID fields held as text and lists of such entries.
#define KORVO_GUID_TEXT_DECLARE(kind, ...) KORVO_GUID_TEXT_DECLARE_##kind(__VA_ARGS__)
#define KORVO_GUID_TEXT_DECLARE_INT32(member) KORVO_CLOUD_DECLARE_INT32(member)
#define KORVO_GUID_TEXT_DECLARE_DATETIME(member) KORVO_CLOUD_DECLARE_DATETIME(member)
#define KORVO_GUID_TEXT_DECLARE_GUID(member) KORVO_CLOUD_DECLARE_TEXT(member)
#define KORVO_GUID_TEXT_DECLARE_LIST(member, Element) KORVO_CLOUD_DECLARE_LIST(member, Element##GuidText)

#define KORVO_GUID_TEXT_LAYOUT(kind, ...) KORVO_GUID_TEXT_LAYOUT_##kind(__VA_ARGS__)
#define KORVO_GUID_TEXT_LAYOUT_INT32(member) KORVO_CLOUD_LAYOUT_INT32(member)
#define KORVO_GUID_TEXT_LAYOUT_DATETIME(member) KORVO_CLOUD_LAYOUT_DATETIME(member)
#define KORVO_GUID_TEXT_LAYOUT_GUID(member) KORVO_CLOUD_LAYOUT_TEXT(member)
#define KORVO_GUID_TEXT_LAYOUT_LIST(member, Element) KORVO_CLOUD_LAYOUT_LIST(member, Element##GuidText)

struct TReceberUpdateGuidText {
  KORVO_CLOUD_TReceberUpdate(KORVO_GUID_TEXT_DECLARE)
};
struct TReceberUpdateArrayGuidText {
  KORVO_CLOUD_TReceberUpdateArray(KORVO_GUID_TEXT_DECLARE)
};
KORVO_CLOUD_DEFINE_LAYOUT_OF(TReceberUpdateGuidText, KORVO_CLOUD_TReceberUpdate(KORVO_GUID_TEXT_LAYOUT))
KORVO_CLOUD_DEFINE_LAYOUT_OF(TReceberUpdateArrayGuidText, KORVO_CLOUD_TReceberUpdateArray(KORVO_GUID_TEXT_LAYOUT))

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

// Copies one field of an entry read with its identifier as text.
template <class Value>
void take(Value& to, const Value& from, std::size_t) {
  to = from;
}
void take(std::int32_t& to, const std::string& guid, std::size_t entry) { to = wholeGuid(guid, entry); }

#define KORVO_GUID_TEXT_TAKE(kind, member) take(update.member, read.member, entry);

TReceberUpdate withWholeGuid(const TReceberUpdateGuidText& read, std::size_t entry) {
  TReceberUpdate update;
  KORVO_CLOUD_TReceberUpdate(KORVO_GUID_TEXT_TAKE)
  return update;
}

}  // namespace

KORVO_CLOUD_DEFINE_JSON(TReceberUpdate)
KORVO_CLOUD_DEFINE_JSON(TReceberUpdateArray)

TReceberUpdateArray TReceberUpdateArray::FromJsonStringParaGravar(std::string_view json) {
  const auto read = recordFromJson(json, kTReceberUpdateArrayGuidTextLayout);
  TReceberUpdateArray batch;
  batch.FItems.reserve(read.FItems.size());
  for (std::size_t i = 0; i < read.FItems.size(); ++i) batch.FItems.push_back(withWholeGuid(read.FItems[i], i + 1));
  return batch;
}

}  // namespace korvo::cloud
