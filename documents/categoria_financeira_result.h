#pragma once

#include <string>
#include <string_view>

#include "documents/json_reader.h"
#include "documents/record_table.h"

namespace korvo::documents {

// One balance entry of the cloud document server's answer: a total, or one
// branch's figures.
#define KORVO_CLOUD_TCategoriaFinanceiraSaldoClass(F) \
  F(MONEY, FSaldoReceber) F(MONEY, FSaldoCheque) F(MONEY, FSaldoConsignado) F(INT32, FFilial)

struct TCategoriaFinanceiraSaldoClass {
  KORVO_CLOUD_TCategoriaFinanceiraSaldoClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TCategoriaFinanceiraSaldoClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinanceiraSaldoClass&, const TCategoriaFinanceiraSaldoClass&) = default;
};

// The cloud document server's answer: what the customer owes at the chain's
// other branches.
#define KORVO_CLOUD_TCategoriaFinSaldoRootClass(F)                                                              \
  F(INT32, FDiasVencimento) F(MONEY, FCrediarioVencido) F(MONEY, FCrediarioAVencer) F(MONEY, FCrediarioEmitido) \
  F(MONEY, FCrediarioPago) F(ARRAY, FCategoriaFinanceira, TCategoriaFinanceiraSaldoClass) F(MONEY, FPagamentoLocal)

struct TCategoriaFinSaldoRootClass {
  KORVO_CLOUD_TCategoriaFinSaldoRootClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TCategoriaFinSaldoRootClass FromJsonString(std::string_view json);
  // The same read as the cloud client makes it: nesting bounded, and null
  // entries of "categoriaFinanceira" as `options` says.
  static TCategoriaFinSaldoRootClass FromJsonString(std::string_view json, const JsonReadOptions& options);
  friend bool operator==(const TCategoriaFinSaldoRootClass&, const TCategoriaFinSaldoRootClass&) = default;
};

}  // namespace korvo::documents
