#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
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

// A record element: its properties as children, or nil for no object.
template <class Registro>
void escreverRegistro(pugi::xml_node pai, std::string_view nome, const Registro* registro) {
  auto no = novoElemento(pai, nome);
  if (registro) registro->escrever(no);
  else platform::soap::setNil(no);
}

template <class Registro>
void escreverRegistro(pugi::xml_node pai, std::string_view nome, const std::unique_ptr<Registro>& registro) {
  escreverRegistro(pai, nome, registro.get());
}

inline void escreverItem(pugi::xml_node pai, std::string_view item, double valor) { escrever(pai, item, valor); }

template <class Registro>
void escreverItem(pugi::xml_node pai, std::string_view item, const std::unique_ptr<Registro>& registro) {
  escreverRegistro(pai, item, registro.get());
}

// An array element: one item element per value.
template <class Lista>
void escreverLista(pugi::xml_node pai, std::string_view nome, std::string_view item, const Lista& lista) {
  auto no = novoElemento(pai, nome);
  for (const auto& valor : lista) escreverItem(no, item, valor);
}

inline void lerItem(const pugi::xml_node& no, std::vector<double>& lista) { lista.push_back(lerDouble(no)); }

template <class Registro>
void lerItem(const pugi::xml_node& no, std::vector<std::unique_ptr<Registro>>& lista) {
  // A nil item is no object: it stays a null entry, at its position, so that
  // the caller sees it rather than an empty record that looks real.
  if (isNil(no)) {
    lista.push_back(nullptr);
    return;
  }
  auto registro = std::make_unique<Registro>();
  registro->ler(no);
  lista.push_back(std::move(registro));
}

// Reads the item elements named `item` of an array element; others are
// ignored. In an array of records a nil item is a null entry.
template <class Lista>
Lista lerLista(const pugi::xml_node& no, std::string_view item) {
  Lista lista;
  for (auto filho = no.first_child(); filho; filho = filho.next_sibling()) {
    if (filho.type() == pugi::node_element && localName(filho) == item) lerItem(filho, lista);
  }
  return lista;
}

template <class Registro>
std::unique_ptr<Registro> lerRegistro(const pugi::xml_node& no) {
  auto registro = std::make_unique<Registro>();
  registro->ler(no);
  return registro;
}

}  // namespace korvo::soap::xml
