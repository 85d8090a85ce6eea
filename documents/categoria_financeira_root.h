#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/record_json.h"
#include "platform/money.h"

namespace korvo::documents {

// One branch's share of a customer's figures (filled by the per-branch balance).
struct TFilialClass {
  Money FCheque;
  Money FReceber;
  std::int32_t FFIL_COD = 0;
  Money FConsignado;

  std::string ToJsonString() const { return RecordJson<TFilialClass>::write(*this); }
  static TFilialClass FromJsonString(std::string_view json) { return RecordJson<TFilialClass>::read(json); }
  friend bool operator==(const TFilialClass&, const TFilialClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TFilialClass, (), (FCheque, FReceber, FFIL_COD, FConsignado))

// One row of the ERP table CATEGORIAFINANCEIRA; each member holds the column
// of the same name. FCTF_DIA: days added to a due date before it counts as overdue.
struct TCategoriaFinanceiraClass {
  std::string FCTF_APE;
  std::string FCTF_BCS;
  std::string FCTF_CKD;
  std::string FCTF_CKL;
  std::int32_t FCTF_COD = 0;
  std::int32_t FCTF_DIA = 0;
  std::string FCTF_LCC;
  std::string FCTF_LCR;
  std::string FCTF_LCVC;
  Money FCTF_LIM;
  std::string FCTF_NOM;
  std::string FCTF_PAD;

  std::string ToJsonString() const { return RecordJson<TCategoriaFinanceiraClass>::write(*this); }
  static TCategoriaFinanceiraClass FromJsonString(std::string_view json) {
    return RecordJson<TCategoriaFinanceiraClass>::read(json);
  }
  friend bool operator==(const TCategoriaFinanceiraClass&, const TCategoriaFinanceiraClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TCategoriaFinanceiraClass, (),
                      (FCTF_APE, FCTF_BCS, FCTF_CKD, FCTF_CKL, FCTF_COD, FCTF_DIA, FCTF_LCC, FCTF_LCR, FCTF_LCVC,
                       FCTF_LIM, FCTF_NOM, FCTF_PAD))

// One customer's credit figures, this store's and the other branches' merged.
// FCOL_INF: registration number; FCOL_TIP: person type.
struct TClienteClass {
  Money FCheque;
  std::string FCOL_INF;
  std::string FCOL_TIP;
  Money FConsignado;
  Money FReceber;
  std::int32_t FDiasVencimento = 0;
  std::vector<TFilialClass> FFilial;
  Money FCrediarioVencido;
  Money FCrediarioAVencer;
  Money FCrediarioEmitido;
  Money FCrediarioPago;
  Money FPagamentoLocal;

  std::string ToJsonString() const { return RecordJson<TClienteClass>::write(*this); }
  static TClienteClass FromJsonString(std::string_view json) { return RecordJson<TClienteClass>::read(json); }
  friend bool operator==(const TClienteClass&, const TClienteClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TClienteClass, (),
                      (FCheque, FCOL_INF, FCOL_TIP, FConsignado, FReceber, FDiasVencimento, FFilial, FCrediarioVencido,
                       FCrediarioAVencer, FCrediarioEmitido, FCrediarioPago, FPagamentoLocal))

// The answer of the category and credit methods.
struct TCategoriaFinanceiraRootClass {
  std::vector<TCategoriaFinanceiraClass> FCategoriaFinanceira;
  std::vector<TClienteClass> FCliente;

  std::string ToJsonString() const { return RecordJson<TCategoriaFinanceiraRootClass>::write(*this); }
  static TCategoriaFinanceiraRootClass FromJsonString(std::string_view json) {
    return RecordJson<TCategoriaFinanceiraRootClass>::read(json);
  }
  friend bool operator==(const TCategoriaFinanceiraRootClass&, const TCategoriaFinanceiraRootClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TCategoriaFinanceiraRootClass, (), (FCategoriaFinanceira, FCliente))

}  // namespace korvo::documents
