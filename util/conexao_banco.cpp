#include "util/conexao_banco.h"

namespace korvo::util {
namespace {

// From the 0-based position `inicio` to the end; empty past the end.
std::string aPartirDe(std::string_view texto, std::size_t inicio) {
  return inicio < texto.size() ? std::string(texto.substr(inicio)) : std::string();
}

// The longest address that, followed by `sufixo`, begins `conexao`.
const std::string* enderecoInicial(std::string_view conexao, std::span<const std::string> enderecos,
                                   std::string_view sufixo) {
  const std::string* melhor = nullptr;
  for (const auto& endereco : enderecos) {
    if (endereco.empty() || !conexao.starts_with(endereco) || !conexao.substr(endereco.size()).starts_with(sufixo)) {
      continue;
    }
    if (melhor == nullptr || endereco.size() > melhor->size()) melhor = &endereco;
  }
  return melhor;
}

}  // namespace

std::string caminhoDoBanco(std::string_view conexao, std::span<const std::string> enderecosLocais) {
  constexpr std::string_view kPorta = "/305";
  constexpr std::string_view kLocal = "LOCALHOST";
  if (conexao.find(kPorta) != std::string_view::npos) {
    // Host, "/305", one more digit and ":" come before the path.
    if (conexao.starts_with("LOCALHOST/305")) return aPartirDe(conexao, kLocal.size() + kPorta.size() + 2);
    if (const auto* endereco = enderecoInicial(conexao, enderecosLocais, kPorta)) {
      return aPartirDe(conexao, endereco->size() + kPorta.size() + 2);
    }
    return {};
  }
  if (conexao.starts_with(kLocal)) return aPartirDe(conexao, kLocal.size() + 1);
  if (const auto* endereco = enderecoInicial(conexao, enderecosLocais, "")) {
    return aPartirDe(conexao, endereco->size() + 1);
  }
  return std::string(conexao);
}

}  // namespace korvo::util
