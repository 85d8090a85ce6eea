#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "platform/soap/soap_envelope.h"

// How the values of the web service's records and parameters are written to
// and read from their XML elements (XML Schema lexical forms).
namespace korvo::soap::xml {

using platform::soap::isNil;
using platform::soap::localName;

// xs:dateTime of a local date and time, without zone: the service takes it
// as the store's wall-clock time. Milliseconds are written when not zero.
std::string dateText(const DateTime& value);
// Reads yyyy-mm-ddThh:mm:ss with an optional fraction (digits beyond the
// millisecond dropped) and an optional zone, which is ignored: the time is
// kept as the service wrote it. Anything else throws korvo::Error.
DateTime parseDateText(std::string_view text);

std::string doubleText(double value);

// The text content of an element (all its text and CDATA children).
std::string text(const pugi::xml_node& node);

// Readers of one element's content; malformed content throws korvo::Error
// naming the element.
std::int16_t readShort(const pugi::xml_node& node);
std::int32_t readInt(const pugi::xml_node& node);
std::int64_t readLong(const pugi::xml_node& node);
double readDouble(const pugi::xml_node& node);
bool readBool(const pugi::xml_node& node);
// Nil or empty content reads as no value.
std::optional<DateTime> readDate(const pugi::xml_node& node);
std::vector<std::uint8_t> readBytes(const pugi::xml_node& node);

// Writers: each appends one element named `name` under `parent`.
void writeValue(pugi::xml_node parent, std::string_view name, std::string_view value);
void writeValue(pugi::xml_node parent, std::string_view name, std::int16_t value);
void writeValue(pugi::xml_node parent, std::string_view name, std::int32_t value);
void writeValue(pugi::xml_node parent, std::string_view name, std::int64_t value);
void writeValue(pugi::xml_node parent, std::string_view name, double value);
void writeValue(pugi::xml_node parent, std::string_view name, bool value);
void writeValue(pugi::xml_node parent, std::string_view name, std::span<const std::uint8_t> value);
// A date-time without a value is written nil when the element is nillable,
// else left out (the service then takes the type's default).
void writeValue(pugi::xml_node parent, std::string_view name, const std::optional<DateTime>& value, bool nillable);

pugi::xml_node appendElement(pugi::xml_node parent, std::string_view name);

}  // namespace korvo::soap::xml
