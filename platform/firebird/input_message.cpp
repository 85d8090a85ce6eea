/*
 * Builds the parameter message for one run of a statement. The constructor looks up the value for
 * each marker by name and has toWire turn it into a type and raw bytes. Firebird's metadata
 * builder then receives these types and lengths, and the bytes are written at the offsets that the
 * finished metadata gives. Without markers it returns at once and both metadata and buffer stay
 * empty.
 */
#include "platform/firebird/input_message.h"

#include <cstring>
#include <limits>

#include "platform/error.h"
#include "platform/firebird/firebird_time.h"

namespace korvo::platform::firebird {
namespace {

// Firebird marks a type as nullable by setting its lowest bit.
constexpr unsigned kNullable = 1;
constexpr std::size_t kMaxTextParameter = 32765;

// One value in the form it travels in.
struct WireValue {
  unsigned type = SQL_TEXT;
  int scale = 0;
  std::string bytes;  // raw bytes of the value (text: without the length word)
  bool null = false;
};

template <typename T>
std::string rawBytes(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

WireValue toWire(const ParameterValue& value, CodePage codePage, const std::string& name) {
  WireValue wire;
  if (std::holds_alternative<std::monostate>(value)) {
    wire.null = true;
    // A NULL keeps the default type SQL_TEXT. The blank only gives it a length of 1 and is never
    // copied into the message.
    wire.bytes = " ";
  } else if (auto* integer = std::get_if<std::int64_t>(&value)) {
    wire.type = SQL_INT64;
    wire.bytes = rawBytes(*integer);
  } else if (auto* money = std::get_if<Money>(&value)) {
    wire.type = SQL_INT64;
    // Money travels as an integer with four decimals, so 150.25 goes out exactly, as 1502500 with
    // scale -4.
    wire.scale = -4;
    wire.bytes = rawBytes(money->units());
  } else if (auto* dateTime = std::get_if<DateTime>(&value)) {
    auto timestamp = toFirebird(*dateTime);
    wire.type = SQL_TIMESTAMP;
    wire.bytes = rawBytes(timestamp.date) + rawBytes(timestamp.time);
  } else {
    wire.type = SQL_VARYING;
    wire.bytes = encodeCodePage(std::get<std::string>(value), codePage);
    // Measured after encoding, so the limit applies to the bytes that are sent, not to those of
    // the text as given.
    if (wire.bytes.size() > kMaxTextParameter) {
      throw Error("Parameter '" + name + "' is longer than " + std::to_string(kMaxTextParameter) + " characters");
    }
  }
  return wire;
}

}  // namespace

InputMessage::InputMessage(const PositionalSql& positional, const QueryState& query, CodePage codePage) {
  const auto count = static_cast<unsigned>(positional.names.size());
  if (count == 0) return;

  std::vector<WireValue> values;
  values.reserve(count);
  for (const auto& name : positional.names) {
    auto found = query.values.find(name);
    // A declared parameter that was never set holds nullopt and is refused like an unknown name;
    // an explicit NULL is a monostate and passes.
    if (found == query.values.end() || !found->second) {
      throw Error("No value for parameter '" + name + "'");
    }
    values.push_back(toWire(*found->second, codePage, name));
  }

  client::Status status;
  client::Handle<Firebird::IMetadataBuilder> builder(client::master().getMetadataBuilder(status.get(), count));
  status.check();
  for (unsigned i = 0; i < count; ++i) {
    const auto& value = values[i];
    builder->setType(status.get(), i, value.type | kNullable);
    builder->setScale(status.get(), i, value.scale);
    builder->setCharSet(status.get(), i, 0);
    // An empty text is declared one byte long, while the length word written below still says 0.
    auto length = value.type == SQL_VARYING && value.bytes.empty() ? 1u : static_cast<unsigned>(value.bytes.size());
    builder->setLength(status.get(), i, length);
    status.check();
  }
  metadata_ = client::Handle<Firebird::IMessageMetadata>(builder->getMetadata(status.get()));
  status.check();

  auto messageLength = metadata_->getMessageLength(status.get());
  status.check();
  // Rounds up to whole 8-byte words: a message of 13 bytes gets 2 words.
  buffer_.assign((messageLength + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
  auto* message = reinterpret_cast<unsigned char*>(buffer_.data());
  for (unsigned i = 0; i < count; ++i) {
    const auto& value = values[i];
    auto offset = metadata_->getOffset(status.get(), i);
    auto nullOffset = metadata_->getNullOffset(status.get(), i);
    status.check();
    std::int16_t nullFlag = value.null ? -1 : 0;
    std::memcpy(message + nullOffset, &nullFlag, sizeof nullFlag);
    // For a NULL the indicator is enough; its value bytes stay zero.
    if (value.null) continue;
    if (value.type == SQL_VARYING) {
      auto length = static_cast<std::uint16_t>(value.bytes.size());
      std::memcpy(message + offset, &length, sizeof length);
      offset += sizeof length;
    }
    std::memcpy(message + offset, value.bytes.data(), value.bytes.size());
  }
}

}  // namespace korvo::platform::firebird
