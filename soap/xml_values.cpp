#include "soap/xml_valores.h"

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

[[noreturn]] void invalido(const pugi::xml_node& no) {
  throw Error("O serviço web enviou um valor inválido no elemento " + std::string(localName(no)));
}

template <class Inteiro>
Inteiro lerInteiro(const pugi::xml_node& no) {
  auto conteudo = texto(no);
  const auto valor = parseDecimal<Inteiro>(trimAsciiBlanks(conteudo));
  if (!valor) invalido(no);
  return *valor;
}

// Reads exactly `digitos` decimal digits at `posicao`.
bool digitos(std::string_view texto, std::size_t posicao, std::size_t quantos, int& valor) {
  if (posicao + quantos > texto.size()) return false;
  valor = 0;
  for (std::size_t i = posicao; i < posicao + quantos; ++i) {
    if (texto[i] < '0' || texto[i] > '9') return false;
    valor = valor * 10 + (texto[i] - '0');
  }
  return true;
}

void anexarNome(pugi::xml_node no, std::string_view nome) { no.set_name(std::string(nome).c_str()); }

}  // namespace

std::string textoData(const DateTime& valor) {
  char texto[40];
  int tamanho = valor.millisecond != 0
                    ? std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", valor.year, valor.month,
                                    valor.day, valor.hour, valor.minute, valor.second, valor.millisecond)
                    : std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d", valor.year, valor.month,
                                    valor.day, valor.hour, valor.minute, valor.second);
  return std::string(texto, static_cast<std::size_t>(tamanho));
}

DateTime lerTextoData(std::string_view texto) {
  texto = trimAsciiBlanks(texto);
  DateTime data;
  auto falha = [&] { throw Error("Data e hora inválida do serviço web: " + std::string(texto.substr(0, 64))); };
  if (texto.size() < 19 || texto[4] != '-' || texto[7] != '-' || texto[10] != 'T' || texto[13] != ':' ||
      texto[16] != ':') {
    falha();
  }
  if (!digitos(texto, 0, 4, data.year) || !digitos(texto, 5, 2, data.month) || !digitos(texto, 8, 2, data.day) ||
      !digitos(texto, 11, 2, data.hour) || !digitos(texto, 14, 2, data.minute) || !digitos(texto, 17, 2, data.second)) {
    falha();
  }
  std::size_t posicao = 19;
  if (posicao < texto.size() && texto[posicao] == '.') {
    ++posicao;
    int casas = 0;
    int milissegundos = 0;
    for (; posicao < texto.size() && texto[posicao] >= '0' && texto[posicao] <= '9'; ++posicao, ++casas) {
      if (casas < 3) milissegundos = milissegundos * 10 + (texto[posicao] - '0');
    }
    if (casas == 0) falha();
    for (int c = casas; c < 3; ++c) milissegundos *= 10;
    data.millisecond = milissegundos;
  }
  // The zone: Z, or +hh:mm / -hh:mm.
  auto zona = texto.substr(posicao);
  int horas = 0;
  int minutos = 0;
  bool zonaValida = zona.empty() || zona == "Z" ||
                    (zona.size() == 6 && (zona[0] == '+' || zona[0] == '-') && digitos(zona, 1, 2, horas) &&
                     zona[3] == ':' && digitos(zona, 4, 2, minutos) && horas <= 14 && minutos <= 59);
  // XML Schema writes the midnight that ends a day as 24:00:00.
  if (data.hour == 24 && data.minute == 0 && data.second == 0 && data.millisecond == 0) {
    data.hour = 0;
    if (data.isValid()) data = DateTime::fromEpochMilliseconds(data.epochMilliseconds() + 24 * 3600 * 1000);
  }
  if (!zonaValida || data.year < 1 || !data.isValid()) falha();
  return data;
}

std::string textoDouble(double valor) {
  if (std::isnan(valor)) return "NaN";
  if (std::isinf(valor)) return valor > 0 ? "INF" : "-INF";
  char texto[32];
  auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, valor);
  (void)erro;
  return std::string(texto, fim);
}

std::string texto(const pugi::xml_node& no) {
  std::string conteudo;
  for (auto filho = no.first_child(); filho; filho = filho.next_sibling()) {
    if (filho.type() == pugi::node_pcdata || filho.type() == pugi::node_cdata) conteudo += filho.value();
  }
  return conteudo;
}

std::int16_t lerShort(const pugi::xml_node& no) { return lerInteiro<std::int16_t>(no); }
std::int32_t lerInt(const pugi::xml_node& no) { return lerInteiro<std::int32_t>(no); }
std::int64_t lerLong(const pugi::xml_node& no) { return lerInteiro<std::int64_t>(no); }

double lerDouble(const pugi::xml_node& no) {
  auto conteudo = texto(no);
  auto valor = trimAsciiBlanks(conteudo);
  if (valor == "INF" || valor == "+INF") return std::numeric_limits<double>::infinity();
  if (valor == "-INF") return -std::numeric_limits<double>::infinity();
  if (valor == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (!valor.empty() && valor.front() == '+') valor.remove_prefix(1);
  // from_chars would also take "inf" and "nan", which XML Schema does not allow.
  if (valor.empty() || valor.find_first_not_of("0123456789.eE+-") != std::string_view::npos) invalido(no);
  double resultado = 0;
  auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), resultado);
  if (erro != std::errc{} || fim != valor.data() + valor.size()) invalido(no);
  return resultado;
}

bool lerBool(const pugi::xml_node& no) {
  auto conteudo = texto(no);
  auto valor = trimAsciiBlanks(conteudo);
  if (valor == "true" || valor == "1") return true;
  if (valor == "false" || valor == "0") return false;
  invalido(no);
}

std::optional<DateTime> lerData(const pugi::xml_node& no) {
  if (isNil(no)) return std::nullopt;
  auto conteudo = texto(no);
  if (trimAsciiBlanks(conteudo).empty()) return std::nullopt;
  return lerTextoData(conteudo);
}

std::vector<std::uint8_t> lerBytes(const pugi::xml_node& no) {
  const auto bytes = decodeBase64(texto(no), Base64Blanks::skipped);
  if (!bytes) invalido(no);
  return {bytes->begin(), bytes->end()};
}

pugi::xml_node novoElemento(pugi::xml_node pai, std::string_view nome) {
  auto no = pai.append_child(pugi::node_element);
  anexarNome(no, nome);
  return no;
}

void escrever(pugi::xml_node pai, std::string_view nome, std::string_view valor) {
  auto no = novoElemento(pai, nome);
  if (!valor.empty()) no.append_child(pugi::node_pcdata).set_value(std::string(valor).c_str());
}

void escrever(pugi::xml_node pai, std::string_view nome, std::int16_t valor) {
  escrever(pai, nome, std::string_view(std::to_string(valor)));
}
void escrever(pugi::xml_node pai, std::string_view nome, std::int32_t valor) {
  escrever(pai, nome, std::string_view(std::to_string(valor)));
}
void escrever(pugi::xml_node pai, std::string_view nome, std::int64_t valor) {
  escrever(pai, nome, std::string_view(std::to_string(valor)));
}
void escrever(pugi::xml_node pai, std::string_view nome, double valor) {
  escrever(pai, nome, std::string_view(textoDouble(valor)));
}
void escrever(pugi::xml_node pai, std::string_view nome, bool valor) {
  escrever(pai, nome, std::string_view(valor ? "true" : "false"));
}
void escrever(pugi::xml_node pai, std::string_view nome, std::span<const std::uint8_t> valor) {
  escrever(pai, nome, std::string_view(encodeBase64(valor)));
}

void escrever(pugi::xml_node pai, std::string_view nome, const std::optional<DateTime>& valor, bool nillable) {
  if (valor)
    escrever(pai, nome, std::string_view(textoData(*valor)));
  else if (nillable)
    platform::soap::setNil(novoElemento(pai, nome));
}

}  // namespace korvo::soap::xml
