/*
 * Checks the catalogue that maps a system code to its strings: display name, log file, process,
 * service and download name, plus the lookup from a display name back to a code. Each test walks a
 * table of literal expectations, so a changed string in the catalogue shows up as a failing row.
 * The tests share no state and can run in any order. Codes outside the catalogue have results of
 * their own, which are pinned here as well.
 */
#include "util/enum_sistema.h"

#include <gtest/gtest.h>

namespace korvo::util {
namespace {

TEST(Catalogo, EveryCodeHasItsDisplayNameAndLogFile) {
  struct Case {
    TEnumSistema sistema;
    const char* descricao;
    const char* log;
  };
  // Names cannot be derived from one another: RivudiziRururer displays RAVIDUDA SERVICE yet logs
  // to LogRivudiziRururer.log. The last two rows cast 10 and -1, one step past either end of the
  // codes 0 to 9, and both must give the EXCEPTION entry.
  const Case cases[] = {
      {TEnumSistema::Vizarara, "RAVIDUDA", "LogRaviduda.log"},
      {TEnumSistema::KorvoConfigurador, "KORVO CONFIGURADOR", "LogKorvoConfigurador.log"},
      {TEnumSistema::BackupService, "BACKUP SERVICE", "LogBackupService.log"},
      {TEnumSistema::BusinessService, "BUSINESS SERVICE", "LogBusinessService.log"},
      {TEnumSistema::EcommerceService, "ECOMMERCE SERVICE", "LogEcommerceService.log"},
      {TEnumSistema::RepresentanteService, "REPRESENTANTE SERVICE", "LogRepresentanteService.log"},
      {TEnumSistema::RivudiziRururer, "RAVIDUDA SERVICE", "LogRivudiziRururer.log"},
      {TEnumSistema::KorvoRepresentante, "KORVO REPRESENTANTE", "LogKorvoRepresentante.log"},
      {TEnumSistema::ChequeReceberService, "CHEQUERECEBER SERVICE", "LogChequeReceberService.log"},
      {TEnumSistema::DavudizevuRazidiz, "INTEGRADOR SERVICE", "LogDavudizevuRazidiz.log"},
      {static_cast<TEnumSistema>(10), "EXCEPTION", "LogException.log"},
      {static_cast<TEnumSistema>(-1), "EXCEPTION", "LogException.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(descricaoSistema(c.sistema), c.descricao);
    EXPECT_EQ(arquivoLogSistema(c.sistema), c.log);
  }
}

TEST(Catalogo, InstallerNamesOfEveryMember) {
  // A row's position is its numeric code, so rows must stay in code order. The columns are
  // process, service and download name; code 7, for example, expects Tomcat8.exe, Tomcat8 and
  // korvo_representante.
  const char* const esperados[][3] = {
      {"raviduda.exe", "Korvoguardian", "guardian"},
      {"korvoconfigurador.exe", "Korvokorvoconfigurador", "korvo_configurador"},
      {"backupservice.exe", "Korvobackupservice", "backup_service"},
      {"businessservice.exe", "Korvobusinessservice", "business_service"},
      {"ecommerceservice.exe", "Korvoecommerceservice", "ecommerce_service"},
      {"representanteservice.exe", "Korvorepresentanteservice", "representante_service"},
      {"rivudizirururer.exe", "Korvorivudizirururer", "raviduda_service"},
      {"Tomcat8.exe", "Tomcat8", "korvo_representante"},
      {"chequereceberservice.exe", "Korvochequereceberservice", "chequereceber_service"},
      {"davudizevurazidiz.exe", "Korvodavudizevurazidiz", "integrador_service"},
  };
  // The bound equals the number of rows above; a new code needs both a new row and a higher bound.
  for (int codigo = 0; codigo < 10; ++codigo) {
    const auto sistema = static_cast<TEnumSistema>(codigo);
    EXPECT_EQ(processoSistema(sistema), esperados[codigo][0]);
    EXPECT_EQ(servicoSistema(sistema), esperados[codigo][1]);
    EXPECT_EQ(downloadSistema(sistema), esperados[codigo][2]);
  }
  EXPECT_EQ(processoSistema(kSistemaDesconhecido), "");
}

TEST(Catalogo, SistemaPorDescricaoIgnoresAsciiCaseOnly) {
  struct Case {
    const char* descricao;
    TEnumSistema esperado;
  };
  // The first three rows differ from the display names only in case and are found. Outer spaces
  // and an underscore are significant. EXCEPTION is what an unknown code displays, but it does not
  // lead back to a code.
  const Case cases[] = {
      {"integrador service", TEnumSistema::DavudizevuRazidiz},
      {"Korvo Representante", TEnumSistema::KorvoRepresentante},
      {"RAVIDUDA SERVICE", TEnumSistema::RivudiziRururer},
      {" INTEGRADOR SERVICE", kSistemaDesconhecido},
      {"INTEGRADOR SERVICE ", kSistemaDesconhecido},
      {"INTEGRADOR_SERVICE", kSistemaDesconhecido},
      {"", kSistemaDesconhecido},
      {"EXCEPTION", kSistemaDesconhecido},
  };
  for (const auto& c : cases) {
    // The quotes make leading and trailing spaces visible in a failure message.
    EXPECT_EQ(sistemaPorDescricao(c.descricao), c.esperado) << '"' << c.descricao << '"';
  }
  EXPECT_EQ(arquivoLogSistema(sistemaPorDescricao("nenhum")), "LogException.log");
}

}  // namespace
}  // namespace korvo::util
