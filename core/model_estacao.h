#pragma once

#include <cstdint>
#include <string>

namespace korvo::core {

// One station: a row of ESTACAO, the configuration of one installation of the
// store's ERP (where its Firebird database lives, which systems of the family
// are switched on for it, where their endpoints are). A plain value.
//
// A flag is on exactly when it equals "S" (case-sensitive).
struct TModelEstacao {
  std::string FContrato;
  int FFilial = 0;
  int FPlataforma = 0;
  int FDivisao = 0;
  std::string FArquivoFDB;
  std::string FDiretorioBKP;
  std::string FDiretorioNVM;
  std::string FSituacao;
  std::string FMac;
  std::string FMaquina;
  std::string FIpLocal;
  std::string FUsuario;
  std::string FSenha;
  int FPorta = 0;
  std::string FBusiness;
  std::string FEcommerce;
  std::string FChequeReceber;
  std::string FIntegrador;
  int FDatasnapPorta = 0;
  std::string FDatasnapServidor;
  int FReservaHD = 0;
  std::string FKorvoIP;
  int FExcluirApos = 0;
  std::string FRepresentante;
  int FPortaRepresentante = 0;
  std::string FServidorRepresentante;
  int FAzureDias = 0;
  int FAzureTotal = 0;
  std::string FWebServiceDodoDodo;
  int FPortaWebServiceDodoDodo = 0;
  std::string FServidorWebServiceDodoDodo;

  bool isPlataformaKorvoHQBird() const { return FPlataforma <= 1; }
  bool isPlataformaGeraFBKeZIP() const { return FPlataforma == 1; }
  bool isSituacaoAtiva() const { return FSituacao == "A"; }
  bool isKorvoBusiness() const { return FBusiness == "S"; }
  bool isKorvoEcommerce() const { return FEcommerce == "S"; }
  bool isKorvoRepresentante() const { return FRepresentante == "S"; }
  bool isKorvoIntegrador() const { return FIntegrador == "S"; }
  bool isKorvoChequeReceber() const { return FChequeReceber == "S"; }
  bool isKorvoWebServiceDodoDodo() const { return FWebServiceDodoDodo == "S"; }
  bool isKorvoIP() const { return FKorvoIP == "S"; }

  std::string diretorioFragmento() const { return FDiretorioBKP + "\\fragmento\\"; }

  // FDivisao megabytes in bytes. Computed in 64 bits, so DIVISAO values
  // above 2047 give their true size instead of wrapping negative.
  std::int64_t divisaoEmBytes() const { return std::int64_t{FDivisao} * 1'048'576; }
  int divisaoEmThreads() const;

  std::string ToString() const;

  // The ERP database's name: the file name of FArquivoFDB without ".FDB"
  // (exact case), in upper case.
  std::string identificarSistema() const;
  // The ERP product by that name: 5, 6, 1, 7, or 99 for any other.
  int identificarSistemaPorCodigo() const;
  // Drive number of the backup directory ("C" 3 ... "I" 9; otherwise 3).
  int identificarUnidadeBackup() const;

  // The Firebird connection text host/port:path.
  std::string getConexao() const;
};

}  // namespace korvo::core
