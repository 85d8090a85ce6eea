#pragma once

#include <string>
#include <string_view>

#include "documents/record_table.h"

namespace korvo::documents {

// One branch's share of a customer's figures (filled by the per-branch balance).
#define KORVO_CLOUD_TFilialClass(F) F(MONEY, FCheque) F(MONEY, FReceber) F(INT32, FFIL_COD) F(MONEY, FConsignado)

struct TFilialClass {
  KORVO_CLOUD_TFilialClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TFilialClass FromJsonString(std::string_view json);
  friend bool operator==(const TFilialClass&, const TFilialClass&) = default;
};

// One row of the ERP table CATEGORIAFINANCEIRA; each field holds the column of
// the same name. FCTF_DIA: days added to a due date before it counts as overdue.
#define KORVO_CLOUD_TCategoriaFinanceiraClass(F)                                                                \
  F(TEXT, FCTF_APE) F(TEXT, FCTF_BCS) F(TEXT, FCTF_CKD) F(TEXT, FCTF_CKL) F(INT32, FCTF_COD) F(INT32, FCTF_DIA) \
  F(TEXT, FCTF_LCC) F(TEXT, FCTF_LCR) F(TEXT, FCTF_LCVC) F(MONEY, FCTF_LIM) F(TEXT, FCTF_NOM) F(TEXT, FCTF_PAD)

struct TCategoriaFinanceiraClass {
  KORVO_CLOUD_TCategoriaFinanceiraClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TCategoriaFinanceiraClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinanceiraClass&, const TCategoriaFinanceiraClass&) = default;
};

// One customer's credit figures, this store's and the other branches' merged.
// FCOL_INF: registration number; FCOL_TIP: person type.
#define KORVO_CLOUD_TClienteClass(F)                                                             \
  F(MONEY, FCheque) F(TEXT, FCOL_INF) F(TEXT, FCOL_TIP) F(MONEY, FConsignado) F(MONEY, FReceber) \
  F(INT32, FDiasVencimento) F(ARRAY, FFilial, TFilialClass) F(MONEY, FCrediarioVencido)          \
  F(MONEY, FCrediarioAVencer) F(MONEY, FCrediarioEmitido) F(MONEY, FCrediarioPago) F(MONEY, FPagamentoLocal)

struct TClienteClass {
  KORVO_CLOUD_TClienteClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TClienteClass FromJsonString(std::string_view json);
  friend bool operator==(const TClienteClass&, const TClienteClass&) = default;
};

// The answer of the category and credit methods.
#define KORVO_CLOUD_TCategoriaFinanceiraRootClass(F) \
  F(ARRAY, FCategoriaFinanceira, TCategoriaFinanceiraClass) F(ARRAY, FCliente, TClienteClass)

struct TCategoriaFinanceiraRootClass {
  KORVO_CLOUD_TCategoriaFinanceiraRootClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TCategoriaFinanceiraRootClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinanceiraRootClass&, const TCategoriaFinanceiraRootClass&) = default;
};

}  // namespace korvo::documents
