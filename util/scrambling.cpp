#include "util/embaralhamento.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/error.h"

namespace korvo::util::embaralhamento {
namespace {

// A per-thread generator seeded from the system's entropy: callers on
// different threads never share or lock it.
std::mt19937& gerador() {
  thread_local std::mt19937 instancia{std::random_device{}()};
  return instancia;
}

// A random integer in 0..limite-1; 0 when limite is 0.
std::size_t aleatorio(std::size_t limite) {
  if (limite == 0) return 0;
  return std::uniform_int_distribution<std::size_t>(0, limite - 1)(gerador());
}

std::vector<std::uint8_t> caracteresLatin1(std::string_view texto) {
  std::vector<std::uint8_t> caracteres;
  caracteres.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(texto[i]);
    if (byte < 0x80) {
      caracteres.push_back(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < texto.size() &&
               (static_cast<std::uint8_t>(texto[i + 1]) & 0xC0) == 0x80) {
      caracteres.push_back(static_cast<std::uint8_t>(((byte & 0x03) << 6) | (texto[++i] & 0x3F)));
    } else {
      throw Error("EncodePWDEx takes only characters U+0000 to U+00FF in UTF-8");
    }
  }
  return caracteres;
}

void acrescentarUtf8(std::string& texto, unsigned codigo) {
  if (codigo < 0x80) {
    texto += static_cast<char>(codigo);
  } else {
    texto += static_cast<char>(0xC0 | (codigo >> 6));
    texto += static_cast<char>(0x80 | (codigo & 0x3F));
  }
}

void girarDireita(std::string& tabela) { std::rotate(tabela.rbegin(), tabela.rbegin() + 1, tabela.rend()); }

// `tamanho` distinct filler characters, each drawn from what is left of the pool.
void acrescentarPreenchimento(std::string& saida, std::size_t tamanho, const std::string& pool) {
  std::string copia = pool;
  for (std::size_t i = 0; i < tamanho && !copia.empty(); ++i) {
    const auto posicao = copia.size() - 1 - aleatorio(copia.size());
    saida += copia[posicao];
    copia.erase(posicao, 1);
  }
}

}  // namespace

std::string preenchimento() {
  std::string pool;
  for (char c : kAlfabeto) {
    if (kTabelaChave.find(c) == std::string_view::npos) pool += c;
  }
  return pool;
}

std::string codificar(std::string_view dados, int minimo, int maximo) {
  if (minimo > maximo) std::swap(minimo, maximo);
  minimo = std::max(minimo, 0);
  maximo = std::clamp(maximo, minimo, 100);

  const auto caracteres = caracteresLatin1(dados);
  std::string tabela(kTabelaChave);
  std::string digitos;
  digitos.reserve(caracteres.size() * 2);
  for (const auto c : caracteres) {
    digitos += tabela[c & 15];
    girarDireita(tabela);
    digitos += tabela[c >> 4];
    girarDireita(tabela);
  }

  const auto pool = preenchimento();
  const auto faixa = static_cast<std::size_t>(maximo - minimo);
  const auto piso = static_cast<std::size_t>(minimo);
  std::string saida;
  acrescentarPreenchimento(saida, aleatorio(faixa) + piso + 1, pool);
  for (const char digito : digitos) {
    saida += digito;
    acrescentarPreenchimento(saida, aleatorio(faixa) + piso, pool);
  }
  return saida;
}

std::string decodificar(std::string_view dados) {
  std::string chaves;
  for (const char c : dados) {
    if (kTabelaChave.find(c) != std::string_view::npos) chaves += c;
  }
  if (chaves.size() % 2 != 0) return std::string(kFalha);

  std::string tabela(kTabelaChave);
  std::string texto;
  for (std::size_t i = 0; i < chaves.size(); i += 2) {
    const auto baixo = static_cast<unsigned>(tabela.find(chaves[i]));
    girarDireita(tabela);
    const auto alto = static_cast<unsigned>(tabela.find(chaves[i + 1]));
    girarDireita(tabela);
    acrescentarUtf8(texto, baixo + 16 * alto);
  }
  return texto;
}

}  // namespace korvo::util::embaralhamento
