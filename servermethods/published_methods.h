#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvo {

// The names of the published methods of TIntegrador, in published order (the
// dispatch table in integrador_class.cpp is checked against it): what the
// operator's figures count by, and the only method names the journal shows.
inline constexpr std::array<std::string_view, 9> kIntegradorMethodNames = {
    "korvo",
    "mongo",
    "SetReceberUpdateGuid",
    "SetReceberRemoveGuid",
    "GetSaldoCrediarioCliente",
    "GetSaldoCategoriaFinanceira",
    "GetCadCategoriaFinanceira",
    "GetSaldoCategoriaFinanceiraFilial",
    "GetChequeDevolvidoCliente",
};

// The published method of exactly that name, as the list spells it (so the
// view outlives `name`); nothing for any other text.
constexpr std::optional<std::string_view> publishedMethodName(std::string_view name) noexcept {
  for (const auto published : kIntegradorMethodNames) {
    if (published == name) return published;
  }
  return std::nullopt;
}

}  // namespace korvo
