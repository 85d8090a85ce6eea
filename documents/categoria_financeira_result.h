#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/record_json.h"
#include "platform/money.h"

namespace korvo::documents {

// One balance entry of the cloud document server's answer: a total, or one
// branch's figures.
struct TCategoriaFinanceiraSaldoClass {
  Money FSaldoReceber;
  Money FSaldoCheque;
  Money FSaldoConsignado;
  std::int32_t FFilial = 0;

  std::string ToJsonString() const { return RecordJson<TCategoriaFinanceiraSaldoClass>::write(*this); }
  static TCategoriaFinanceiraSaldoClass FromJsonString(std::string_view json) {
    return RecordJson<TCategoriaFinanceiraSaldoClass>::read(json);
  }
  friend bool operator==(const TCategoriaFinanceiraSaldoClass&, const TCategoriaFinanceiraSaldoClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TCategoriaFinanceiraSaldoClass, (), (FSaldoReceber, FSaldoCheque, FSaldoConsignado, FFilial))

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

  std::string ToJsonString() const { return RecordJson<TCategoriaFinSaldoRootClass>::write(*this); }
  static TCategoriaFinSaldoRootClass FromJsonString(std::string_view json) {
    return RecordJson<TCategoriaFinSaldoRootClass>::read(json);
  }
  // The same read as the cloud client makes it: nesting bounded, and null
  // entries of "categoriaFinanceira" as `options` says.
  static TCategoriaFinSaldoRootClass FromJsonString(std::string_view json, const JsonReadOptions& options) {
    return RecordJson<TCategoriaFinSaldoRootClass>::read(json, options);
  }
  friend bool operator==(const TCategoriaFinSaldoRootClass&, const TCategoriaFinSaldoRootClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TCategoriaFinSaldoRootClass, (),
                      (FDiasVencimento, FCrediarioVencido, FCrediarioAVencer, FCrediarioEmitido, FCrediarioPago,
                       FCategoriaFinanceira, FPagamentoLocal))

}  // namespace korvo::documents
