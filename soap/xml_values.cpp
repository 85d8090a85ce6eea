/*
 * Converts single values between their C++ types and the text of an XML element, in both
 * directions. On reading, the content of a node is collected by text(), parsed by the reader for
 * its type and, if it does not fit, turned into an Error. On writing, the numeric, bool, byte and
 * date overloads make a string first and hand it to the string_view overload of writeValue, which
 * appends the element and its text. No state is kept between calls; the results live in the return
 * value or in the pugixml tree.
 */
#include "soap/xml_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/ascii.h"
#include "platform/base64.h"
#include "platform/decimal.h"
#include "platform/error.h"

namespace korvo::soap::xml {
namespace {

using platform::trimAsciiBlanks;

// Declared noreturn so that readers such as readBool may end with this call and need no return
// value after it.
[[noreturn]] void invalid(const pugi::xml_node& node) {
  throw Error("O serviço web enviou um valor inválido no elemento " + std::string(localName(node)));
}

template <class Integer>
Integer readInteger(const pugi::xml_node& node) {
  // The trimmed text is a view into this string, so it has to stay a named variable until parsing
  // is done.
  auto content = text(node);
  const auto value = parseDecimal<Integer>(trimAsciiBlanks(content));
  if (!value) invalid(node);
  return *value;
}

// Reads exactly `readDigits` decimal digits at `position`.
bool readDigits(std::string_view text, std::size_t position, std::size_t count, int& value) {
  // The bounds are checked before any character is read; on false, `value` may already hold the
  // digits read so far.
  if (position + count > text.size()) return false;
  value = 0;
  // Signs and blanks are refused, which a general number parser might accept. "2024" builds up as
  // 2, 20, 202, 2024.
  for (std::size_t i = position; i < position + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The name is copied because set_name is given a null-terminated string, which a string_view does
// not promise to be.
void withName(pugi::xml_node node, std::string_view name) { node.set_name(std::string(name).c_str()); }

}  // namespace

std::string dateText(const DateTime& value) {
  char text[40];
  // A value with 50 milliseconds ends in ".050": the padding to three digits matters, since ".50"
  // would mean 500.
  int size = value.millisecond != 0
                 ? std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", value.year, value.month,
                                 value.day, value.hour, value.minute, value.second, value.millisecond)
                 : std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", value.year, value.month, value.day,
                                 value.hour, value.minute, value.second);
  return std::string(text, static_cast<std::size_t>(size));
}

DateTime parseDateText(std::string_view text) {
  text = trimAsciiBlanks(text);
  DateTime data;
  // Captures the text by reference, so the message shows it after trimming, cut to 64 bytes to
  // keep a long wrong answer out of the error.
  auto failure = [&] { throw Error("Data e hora inválida do serviço web: " + std::string(text.substr(0, 64))); };
  // The length test must come first: it makes the fixed positions of the separators valid to
  // index.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    failure();
  }
  if (!readDigits(text, 0, 4, data.year) || !readDigits(text, 5, 2, data.month) || !readDigits(text, 8, 2, data.day) ||
      !readDigits(text, 11, 2, data.hour) || !readDigits(text, 14, 2, data.minute) ||
      !readDigits(text, 17, 2, data.second)) {
    failure();
  }
  std::size_t position = 19;
  if (position < text.size() && text[position] == '.') {
    ++position;
    int places = 0;
    int milissegundos = 0;
    // Every digit is counted but only three are kept, so a long fraction cannot overflow the int:
    // ".123456" gives 123 with places at 6.
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position, ++places) {
      if (places < 3) milissegundos = milissegundos * 10 + (text[position] - '0');
    }
    if (places == 0) failure();
    // Scales a short fraction up to milliseconds: ".5" was read as 5 and becomes 500, ".25"
    // becomes 250.
    for (int c = places; c < 3; ++c) milissegundos *= 10;
    data.millisecond = milissegundos;
  }
  // The zone: Z, or +hh:mm / -hh:mm.
  auto zone = text.substr(position);
  int hours = 0;
  int minutes = 0;
  // An unknown tail makes the text invalid, while a good zone is only checked and dropped:
  // 10:00:00-03:00 stays 10:00:00.
  bool validZone = zone.empty() || zone == "Z" ||
                   (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && readDigits(zone, 1, 2, hours) &&
                    zone[3] == ':' && readDigits(zone, 4, 2, minutes) && hours <= 14 && minutes <= 59);
  // XML Schema writes the midnight that ends a day as 24:00:00.
  if (data.hour == 24 && data.minute == 0 && data.second == 0 && data.millisecond == 0) {
    // The hour is set to 0 so that the date can be checked and converted, then one day is added:
    // 2024-12-31T24:00:00 becomes 2025-01-01T00:00:00. This has to come before the final check,
    // which sees the adjusted date.
    data.hour = 0;
    if (data.isValid()) data = DateTime::fromEpochMilliseconds(data.epochMilliseconds() + 24 * 3600 * 1000);
  }
  // Year 0000 passes the digit reader, hence the separate test for it.
  if (!validZone || data.year < 1 || !data.isValid()) failure();
  return data;
}

std::string doubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer suffices and the error can be ignored.
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  (void)error;
  return std::string(text, end);
}

std::string text(const pugi::xml_node& node) {
  std::string content;
  // Only direct children count; text inside nested elements is not collected.
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) content += child.value();
  }
  return content;
}

std::int16_t readShort(const pugi::xml_node& node) { return readInteger<std::int16_t>(node); }
std::int32_t readInt(const pugi::xml_node& node) { return readInteger<std::int32_t>(node); }
std::int64_t readLong(const pugi::xml_node& node) { return readInteger<std::int64_t>(node); }

double readDouble(const pugi::xml_node& node) {
  auto content = text(node);
  auto value = trimAsciiBlanks(content);
  // The special values are matched by their exact spelling before the character filter below,
  // which would refuse their letters.
  if (value == "INF" || value == "+INF") return std::numeric_limits<double>::infinity();
  if (value == "-INF") return -std::numeric_limits<double>::infinity();
  if (value == "NaN") return std::numeric_limits<double>::quiet_NaN();
  // from_chars does not accept a leading plus sign, though XML Schema allows one.
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  // from_chars would also take "inf" and "nan", which XML Schema does not allow.
  if (value.empty() || value.find_first_not_of("0123456789.eE+-") != std::string_view::npos) invalid(node);
  double result = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
  // The end pointer must reach the end of the text, or "1.5-2" would pass as 1.5. A number out of
  // range for a double is an error too.
  if (error != std::errc{} || end != value.data() + value.size()) invalid(node);
  return result;
}

bool readBool(const pugi::xml_node& node) {
  auto content = text(node);
  auto value = trimAsciiBlanks(content);
  if (value == "true" || value == "1") return true;
  if (value == "false" || value == "0") return false;
  invalid(node);
}

std::optional<DateTime> readDate(const pugi::xml_node& node) {
  if (isNil(node)) return std::nullopt;
  auto content = text(node);
  // Blank content is tested here because parseDateText would throw on it.
  if (trimAsciiBlanks(content).empty()) return std::nullopt;
  return parseDateText(content);
}

std::vector<std::uint8_t> readBytes(const pugi::xml_node& node) {
  const auto bytes = decodeBase64(text(node), Base64Blanks::skipped);
  if (!bytes) invalid(node);
  return {bytes->begin(), bytes->end()};
}

pugi::xml_node appendElement(pugi::xml_node parent, std::string_view name) {
  auto node = parent.append_child(pugi::node_element);
  withName(node, name);
  return node;
}

void writeValue(pugi::xml_node parent, std::string_view name, std::string_view value) {
  auto node = appendElement(parent, name);
  // An empty string still leaves its element in place, just without a text child.
  if (!value.empty()) node.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
}

void writeValue(pugi::xml_node parent, std::string_view name, std::int16_t value) {
  writeValue(parent, name, std::string_view(std::to_string(value)));
}
void writeValue(pugi::xml_node parent, std::string_view name, std::int32_t value) {
  writeValue(parent, name, std::string_view(std::to_string(value)));
}
void writeValue(pugi::xml_node parent, std::string_view name, std::int64_t value) {
  writeValue(parent, name, std::string_view(std::to_string(value)));
}
void writeValue(pugi::xml_node parent, std::string_view name, double value) {
  writeValue(parent, name, std::string_view(doubleText(value)));
}
void writeValue(pugi::xml_node parent, std::string_view name, bool value) {
  // The explicit string_view is essential: a plain const char* converts to bool before it converts
  // to string_view, so this overload would call itself without end.
  writeValue(parent, name, std::string_view(value ? "true" : "false"));
}
void writeValue(pugi::xml_node parent, std::string_view name, std::span<const std::uint8_t> value) {
  // The encoded string is a temporary that lives until the call returns; the callee copies it into
  // the tree before that.
  writeValue(parent, name, std::string_view(encodeBase64(value)));
}

void writeValue(pugi::xml_node parent, std::string_view name, const std::optional<DateTime>& value, bool nillable) {
  if (value)
    writeValue(parent, name, std::string_view(dateText(*value)));
  else if (nillable)
    platform::soap::setNil(appendElement(parent, name));
}

}  // namespace korvo::soap::xml
