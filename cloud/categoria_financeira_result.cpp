#include "cloud/categoria_financeira_result.h"

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

using Saldo = TCategoriaFinanceiraSaldoClass;
constexpr FieldLayout kSaldoFields[] = {
    field<Saldo, &Saldo::FSaldoReceber>("FSaldoReceber"),
    field<Saldo, &Saldo::FSaldoCheque>("FSaldoCheque"),
    field<Saldo, &Saldo::FSaldoConsignado>("FSaldoConsignado"),
    field<Saldo, &Saldo::FFilial>("FFilial"),
};
constexpr RecordLayout kSaldo = recordLayout<Saldo>(kSaldoFields);

using Root = TCategoriaFinSaldoRootClass;
constexpr FieldLayout kRootFields[] = {
    field<Root, &Root::FDiasVencimento>("FDiasVencimento"),
    field<Root, &Root::FCrediarioVencido>("FCrediarioVencido"),
    field<Root, &Root::FCrediarioAVencer>("FCrediarioAVencer"),
    field<Root, &Root::FCrediarioEmitido>("FCrediarioEmitido"),
    field<Root, &Root::FCrediarioPago>("FCrediarioPago"),
    arrayField<Root, &Root::FCategoriaFinanceira>("FCategoriaFinanceira", kSaldo),
    field<Root, &Root::FPagamentoLocal>("FPagamentoLocal"),
};
constexpr RecordLayout kRoot = recordLayout<Root>(kRootFields);

}  // namespace

std::string TCategoriaFinanceiraSaldoClass::ToJsonString() const { return recordToJson(kSaldo, *this); }
TCategoriaFinanceiraSaldoClass TCategoriaFinanceiraSaldoClass::FromJsonString(std::string_view json) {
  return recordFromJson<Saldo>(json, kSaldo);
}

std::string TCategoriaFinSaldoRootClass::ToJsonString() const { return recordToJson(kRoot, *this); }
TCategoriaFinSaldoRootClass TCategoriaFinSaldoRootClass::FromJsonString(std::string_view json) {
  return recordFromJson<Root>(json, kRoot);
}

}  // namespace korvo::cloud
