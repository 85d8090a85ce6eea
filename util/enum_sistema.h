#pragma once

#include <string>
#include <string_view>

namespace korvo::util {

// The systems of the product family, stored and passed as their code.
enum class TEnumSistema : int {
  Vizarara = 0,
  KorvoConfigurador = 1,
  BackupService = 2,
  BusinessService = 3,
  EcommerceService = 4,
  RepresentanteService = 5,
  RivudiziRururer = 6,
  KorvoRepresentante = 7,
  ChequeReceberService = 8,
  DavudizevuRazidiz = 9,
};

// The answer of sistemaPorDescricao for a name of no member: outside 0 to 9,
// so the catalogue's texts for it are "EXCEPTION" and "LogException.log".
inline constexpr auto kSistemaDesconhecido = static_cast<TEnumSistema>(-1);

// The display name, the key of the system's row in SERVICO; "EXCEPTION" for
// a value outside 0 to 9.
std::string descricaoSistema(TEnumSistema sistema);

// The system's log file name; "LogException.log" for a value outside 0 to 9.
std::string arquivoLogSistema(TEnumSistema sistema);

// The names the family's installers give each system: its program's file
// name, its service's name and its download name. Empty for a value outside
// 0 to 9 (callers derive names of unknown systems from the display name).
std::string processoSistema(TEnumSistema sistema);
std::string servicoSistema(TEnumSistema sistema);
std::string downloadSistema(TEnumSistema sistema);

// The member whose display name equals `descricao` with its ASCII letters in
// upper case (no trimming); kSistemaDesconhecido when none does.
TEnumSistema sistemaPorDescricao(std::string_view descricao);

}  // namespace korvo::util
