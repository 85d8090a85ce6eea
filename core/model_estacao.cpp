/*
 * Derives the values a station row does not store itself: thread count, display line, database
 * name, product code, backup drive number and connection text. The product code is searched in the
 * upper-cased database name, so its search texts must be in capitals.
 */
#include "core/model_estacao.h"
#include "platform/ascii.h"

namespace korvo::core {

int TModelEstacao::divisaoEmThreads() const {
  switch (FDivisao) {
    case 1:
      return 10;
    case 2:
      return 6;
    case 4:
      return 5;
    case 8:
      return 3;
    case 16:
    case 32:
      return 2;
    default:
      return 1;
  }
}

std::string TModelEstacao::ToString() const {
  return FContrato + " - " + std::to_string(FFilial) + " - " + std::to_string(FPlataforma) + " - " +
         std::to_string(FDivisao) + " - " + FSituacao + " - [" + FMac + "] - " + FMaquina + " - " + FIpLocal;
}

std::string TModelEstacao::identificarSistema() const {
  // Station rows written on Windows hold backslashes; a Firebird server on
  // Linux gives forward slashes. Either ends the directory part.
  const auto separator = FArquivoFDB.find_last_of("\\/");
  std::string nome = separator == std::string::npos ? FArquivoFDB : FArquivoFDB.substr(separator + 1);
  // Removes the text wherever it stands, and before upper-casing, so lower case is kept:
  // "loja.fdb" gives "LOJA.FDB".
  for (auto pos = nome.find(".FDB"); pos != std::string::npos; pos = nome.find(".FDB", pos)) {
    nome.erase(pos, 4);
  }
  return platform::toAsciiUpper(nome);
}

int TModelEstacao::identificarSistemaPorCodigo() const {
  const auto nome = identificarSistema();
  // The first match wins: a name with both CONTABIL and PEDIDO gives 1.
  if (nome.find("DODODODO") != std::string::npos) return 5;
  if (nome.find("RUVERUR") != std::string::npos) return 6;
  if (nome.find("CONTABIL") != std::string::npos) return 1;
  if (nome.find("PEDIDO") != std::string::npos) return 7;
  return 99;
}

int TModelEstacao::identificarUnidadeBackup() const {
  if (FDiretorioBKP.empty()) return 3;
  const char drive = FDiretorioBKP.front();
  // 'D' gives 'D' - 'C' + 3 = 4; a lower-case letter or a leading backslash gives 3.
  return drive >= 'C' && drive <= 'I' ? drive - 'C' + 3 : 3;
}

std::string TModelEstacao::getConexao() const { return FMaquina + "/" + std::to_string(FPorta) + ":" + FArquivoFDB; }

}  // namespace korvo::core
