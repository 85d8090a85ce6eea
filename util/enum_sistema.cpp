#include "util/enum_sistema.h"
#include "platform/ascii.h"

#include <array>

namespace korvo::util {
namespace {

struct Entrada {
  std::string_view descricao;
  std::string_view arquivoLog;
  std::string_view processo;
  std::string_view servico;
  std::string_view download;
};

// Indexed by code.
constexpr std::array<Entrada, 10> kCatalogo{{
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

constexpr Entrada kExcecao{"EXCEPTION", "LogException.log", "", "", ""};

const Entrada& entrada(TEnumSistema sistema) {
  const auto codigo = static_cast<int>(sistema);
  return codigo >= 0 && codigo < static_cast<int>(kCatalogo.size()) ? kCatalogo[static_cast<std::size_t>(codigo)]
                                                                    : kExcecao;
}

}  // namespace

std::string descricaoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).descricao); }

std::string arquivoLogSistema(TEnumSistema sistema) { return std::string(entrada(sistema).arquivoLog); }

std::string processoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).processo); }

std::string servicoSistema(TEnumSistema sistema) { return std::string(entrada(sistema).servico); }

std::string downloadSistema(TEnumSistema sistema) { return std::string(entrada(sistema).download); }

TEnumSistema sistemaPorDescricao(std::string_view descricao) {
  const auto maiusculas = platform::toAsciiUpper(descricao);
  for (std::size_t codigo = 0; codigo < kCatalogo.size(); ++codigo) {
    if (kCatalogo[codigo].descricao == maiusculas) return static_cast<TEnumSistema>(codigo);
  }
  return kSistemaDesconhecido;
}

}  // namespace korvo::util
