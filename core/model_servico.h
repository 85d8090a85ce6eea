#pragma once

#include <string>
#include <string_view>

namespace korvo::core {

// One row of SERVICO: a system of the family, keyed by its display name.
// A plain value; flags are on exactly when they equal "S".
struct TModelServico {
  int FCodigo = 0;
  std::string FDescricao;
  std::string FExecutar;
  std::string FAtualizar;
  std::string FMonitorar;
  std::string FServico;
  int FVersao = 0;

  bool isExecutar() const { return FExecutar == "S"; }
  bool isAtualizar() const { return FAtualizar == "S"; }
  bool isMonitorar() const { return FMonitorar == "S"; }
  // Also true for the sales-representative system, which runs inside Tomcat's service.
  bool isServico() const;

  // The system's program, service and download names: the catalogue's for a
  // member of the family (the sales-representative system runs inside
  // Tomcat), else derived from the display name.
  // The original's names for the texts derived from a system's description.
  // NOLINTBEGIN(readability-identifier-naming)
  std::string DescricaoDownload() const;
  std::string DescricaoProcesso() const;
  std::string DescricaoServico() const;
  std::string DescricaoLog(std::string_view pDiretorio) const;
  // Installer file name of a version number laid into "99.999.99".
  std::string DescricaoInstalar(int VersaoAzure) const;
  // NOLINTEND(readability-identifier-naming)

  std::string ToString() const;

  // "20.008.01" gives 2000801; a text that is no number without its points gives 0.
  static int versaoComoInteiro(std::string_view versao);
};

}  // namespace korvo::core
