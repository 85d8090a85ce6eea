#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/money.h"

namespace korvo::cloud {

// One branch's share of a customer's figures (filled by the per-branch balance).
struct TFilialClass {
  Money FCheque;
  Money FReceber;
  std::int32_t FFIL_COD = 0;
  Money FConsignado;

  std::string ToJsonString() const;
  static TFilialClass FromJsonString(std::string_view json);
  friend bool operator==(const TFilialClass&, const TFilialClass&) = default;
};

// One row of the ERP table CATEGORIAFINANCEIRA; each field holds the column of
// the same name.
struct TCategoriaFinanceiraClass {
  std::string FCTF_APE;
  std::string FCTF_BCS;
  std::string FCTF_CKD;
  std::string FCTF_CKL;
  std::int32_t FCTF_COD = 0;
  std::int32_t FCTF_DIA = 0;  // days added to a due date before it counts as overdue
  std::string FCTF_LCC;
  std::string FCTF_LCR;
  std::string FCTF_LCVC;
  Money FCTF_LIM;
  std::string FCTF_NOM;
  std::string FCTF_PAD;

  std::string ToJsonString() const;
  static TCategoriaFinanceiraClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinanceiraClass&, const TCategoriaFinanceiraClass&) = default;
};

// One customer's credit figures, this store's and the other branches' merged.
struct TClienteClass {
  Money FCheque;
  std::string FCOL_INF;  // registration number
  std::string FCOL_TIP;  // person type
  Money FConsignado;
  Money FReceber;
  std::int32_t FDiasVencimento = 0;
  std::vector<TFilialClass> FFilial;
  Money FCrediarioVencido;
  Money FCrediarioAVencer;
  Money FCrediarioEmitido;
  Money FCrediarioPago;
  Money FPagamentoLocal;

  std::string ToJsonString() const;
  static TClienteClass FromJsonString(std::string_view json);
  friend bool operator==(const TClienteClass&, const TClienteClass&) = default;
};

// The answer of the category and credit methods.
struct TCategoriaFinanceiraRootClass {
  std::vector<TCategoriaFinanceiraClass> FCategoriaFinanceira;
  std::vector<TClienteClass> FCliente;

  std::string ToJsonString() const;
  static TCategoriaFinanceiraRootClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinanceiraRootClass&, const TCategoriaFinanceiraRootClass&) = default;
};

}  // namespace korvo::cloud
