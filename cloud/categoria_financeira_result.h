#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/money.h"

namespace korvo::cloud {

// One balance entry of the cloud document server's answer: a total, or one
// branch's figures.
struct TCategoriaFinanceiraSaldoClass {
  Money FSaldoReceber;
  Money FSaldoCheque;
  Money FSaldoConsignado;
  std::int32_t FFilial = 0;

  std::string ToJsonString() const;
  static TCategoriaFinanceiraSaldoClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinanceiraSaldoClass&, const TCategoriaFinanceiraSaldoClass&) = default;
};

// The cloud document server's answer: what the customer owes at the chain's
// other branches.
struct TCategoriaFinSaldoRootClass {
  std::int32_t FDiasVencimento = 0;
  Money FCrediarioVencido;
  Money FCrediarioAVencer;
  Money FCrediarioEmitido;
  Money FCrediarioPago;
  std::vector<TCategoriaFinanceiraSaldoClass> FCategoriaFinanceira;
  Money FPagamentoLocal;

  std::string ToJsonString() const;
  static TCategoriaFinSaldoRootClass FromJsonString(std::string_view json);
  friend bool operator==(const TCategoriaFinSaldoRootClass&, const TCategoriaFinSaldoRootClass&) = default;
};

}  // namespace korvo::cloud
