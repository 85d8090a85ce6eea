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
std::string textoData(const DateTime& valor);
// Reads yyyy-mm-ddThh:mm:ss with an optional fraction (digits beyond the
// millisecond dropped) and an optional zone, which is ignored: the time is
// kept as the service wrote it. Anything else throws korvo::Error.
DateTime lerTextoData(std::string_view texto);

std::string textoDouble(double valor);

// The text content of an element (all its text and CDATA children).
std::string texto(const pugi::xml_node& no);

// Readers of one element's content; malformed content throws korvo::Error
// naming the element.
std::int16_t lerShort(const pugi::xml_node& no);
std::int32_t lerInt(const pugi::xml_node& no);
std::int64_t lerLong(const pugi::xml_node& no);
double lerDouble(const pugi::xml_node& no);
bool lerBool(const pugi::xml_node& no);
// Nil or empty content reads as no value.
std::optional<DateTime> lerData(const pugi::xml_node& no);
std::vector<std::uint8_t> lerBytes(const pugi::xml_node& no);

// Writers: each appends one element named `nome` under `pai`.
void escrever(pugi::xml_node pai, std::string_view nome, std::string_view valor);
void escrever(pugi::xml_node pai, std::string_view nome, std::int16_t valor);
void escrever(pugi::xml_node pai, std::string_view nome, std::int32_t valor);
void escrever(pugi::xml_node pai, std::string_view nome, std::int64_t valor);
void escrever(pugi::xml_node pai, std::string_view nome, double valor);
void escrever(pugi::xml_node pai, std::string_view nome, bool valor);
void escrever(pugi::xml_node pai, std::string_view nome, std::span<const std::uint8_t> valor);
// A date-time without a value is written nil when the element is nillable,
// else left out (the service then takes the type's default).
void escrever(pugi::xml_node pai, std::string_view nome, const std::optional<DateTime>& valor, bool nillable);

pugi::xml_node novoElemento(pugi::xml_node pai, std::string_view nome);

}  // namespace korvo::soap::xml
