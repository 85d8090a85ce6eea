/*
 * Maps system codes to display names and log file names, and names back to codes, through one
 * fixed table whose positions are the codes.
 */
#include "core/enum_sistema.h"

#include <array>

namespace korvo::core {
namespace {

struct Entrada {
  std::string_view descricao;
  std::string_view arquivoLog;
};

// Indexed by code.
constexpr std::array<Entrada, 10> kCatalogo{{
    {"RAVIDUDA", "LogRaviduda.log"},
    {"KORVO CONFIGURADOR", "LogKorvoConfigurador.log"},
    {"BACKUP SERVICE", "LogBackupService.log"},
    {"BUSINESS SERVICE", "LogBusinessService.log"},
    {"ECOMMERCE SERVICE", "LogEcommerceService.log"},
    {"REPRESENTANTE SERVICE", "LogRepresentanteService.log"},
    {"RAVIDUDA SERVICE", "LogRivudiziRururer.log"},
    {"KORVO REPRESENTANTE", "LogKorvoRepresentante.log"},
    {"CHEQUERECEBER SERVICE", "LogChequeReceberService.log"},
    {"INTEGRADOR SERVICE", "LogDavudizevuRazidiz.log"},
}};

// Stands in for codes outside the table; it has no code of its own, so looking up "EXCEPTION"
// gives kSistemaDesconhecido.
constexpr Entrada kExcecao{"EXCEPTION", "LogException.log"};

const Entrada& entrada(TEnumSistema sistema) {
  const auto codigo = static_cast<int>(sistema);
  // Codes 0 to 9 pick their entry; -1 or 10 gives kExcecao, so a lookup never reads past the
  // table.
  return codigo >= 0 && codigo < static_cast<int>(kCatalogo.size()) ? kCatalogo[static_cast<std::size_t>(codigo)]
                                                                     : kExcecao;
}

}  // namespace

std::string descricaoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).descricao); }

std::string arquivoLogSistema(TEnumSistema sistema) { return std::string(entrada(sistema).arquivoLog); }

TEnumSistema sistemaPorDescricao(std::string_view descricao) {
  std::string maiusculas(descricao);
  for (char& c : maiusculas) {
    // Only ASCII letters change, so table names must stay upper case to match: "backup service"
    // finds code 2.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (std::size_t codigo = 0; codigo < kCatalogo.size(); ++codigo) {
    if (kCatalogo[codigo].descricao == maiusculas) return static_cast<TEnumSistema>(codigo);
  }
  return kSistemaDesconhecido;
}

}  // namespace korvo::core
