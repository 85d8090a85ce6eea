/*
 * Keeps the fixed texts of each system in one constant table and answers lookups in both
 * directions. The text functions go through entrada, which turns a code into a row or the fallback
 * row, and return copies. sistemaPorDescricao searches the same table by display name and turns
 * the row's position back into a code.
 */
#include "util/enum_sistema.h"
#include "platform/ascii.h"

#include <array>

namespace korvo::util {
namespace {

// A row's position in kCatalogue is its code, so the rows must keep the order of the TEnumSistema
// values; a row inserted in the middle would shift the texts of those after it.
struct Entry {
  std::string_view descricao;
  std::string_view logFile;
  std::string_view process;
  std::string_view servico;
  std::string_view download;
};

// Indexed by code.
constexpr std::array<Entry, 10> kCatalogue{{
    {"RAVIDUDA", "LogRaviduda.log", "raviduda.exe", "Korvoguardian", "guardian"},
    {"KORVO CONFIGURADOR", "LogKorvoConfigurador.log", "korvoconfigurador.exe", "Korvokorvoconfigurador",
     "korvo_configurador"},
    {"BACKUP SERVICE", "LogBackupService.log", "backupservice.exe", "Korvobackupservice", "backup_service"},
    {"BUSINESS SERVICE", "LogBusinessService.log", "businessservice.exe", "Korvobusinessservice", "business_service"},
    {"ECOMMERCE SERVICE", "LogEcommerceService.log", "ecommerceservice.exe", "Korvoecommerceservice",
     "ecommerce_service"},
    {"REPRESENTANTE SERVICE", "LogRepresentanteService.log", "representanteservice.exe", "Korvorepresentanteservice",
     "representante_service"},
    {"RAVIDUDA SERVICE", "LogRivudiziRururer.log", "rivudizirururer.exe", "Korvorivudizirururer", "raviduda_service"},
    {"KORVO REPRESENTANTE", "LogKorvoRepresentante.log", "Tomcat8.exe", "Tomcat8", "korvo_representante"},
    {"CHEQUERECEBER SERVICE", "LogChequeReceberService.log", "chequereceberservice.exe", "Korvochequereceberservice",
     "chequereceber_service"},
    {"INTEGRADOR SERVICE", "LogDavudizevuRazidiz.log", "davudizevurazidiz.exe", "Korvodavudizevurazidiz",
     "integrador_service"},
}};

constexpr Entry kException{"EXCEPTION", "LogException.log", "", "", ""};

// The enum can hold any int, so both ends are checked before indexing: 9 reaches the last row,
// while 10 and -1 give kException.
const Entry& entrada(TEnumSistema sistema) {
  const auto codigo = static_cast<int>(sistema);
  return codigo >= 0 && codigo < static_cast<int>(kCatalogue.size()) ? kCatalogue[static_cast<std::size_t>(codigo)]
                                                                     : kException;
}

}  // namespace

std::string descricaoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).descricao); }

std::string arquivoLogSistema(TEnumSistema sistema) { return std::string(entrada(sistema).logFile); }

std::string processoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).process); }

std::string servicoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).servico); }

std::string downloadSistema(TEnumSistema sistema) { return std::string(entrada(sistema).download); }

// Only the input is converted, so a catalogue name must be stored in upper case to be found.
// "Backup Service" matches row 2 and gives BackupService; "EXCEPTION" is in no row and gives
// kSistemaDesconhecido.
TEnumSistema sistemaPorDescricao(std::string_view descricao) {
  const auto upper = platform::toAsciiUpper(descricao);
  for (std::size_t codigo = 0; codigo < kCatalogue.size(); ++codigo) {
    if (kCatalogue[codigo].descricao == upper) return static_cast<TEnumSistema>(codigo);
  }
  return kSistemaDesconhecido;
}

}  // namespace korvo::util
