#include "cloud/categoria_financeira_root.h"

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

using Filial = TFilialClass;
constexpr FieldLayout kFilialFields[] = {
    field<Filial, &Filial::FCheque>("FCheque"),
    field<Filial, &Filial::FReceber>("FReceber"),
    field<Filial, &Filial::FFIL_COD>("FFIL_COD"),
    field<Filial, &Filial::FConsignado>("FConsignado"),
};
constexpr RecordLayout kFilial = recordLayout<Filial>(kFilialFields);

using Categoria = TCategoriaFinanceiraClass;
constexpr FieldLayout kCategoriaFields[] = {
    field<Categoria, &Categoria::FCTF_APE>("FCTF_APE"),   field<Categoria, &Categoria::FCTF_BCS>("FCTF_BCS"),
    field<Categoria, &Categoria::FCTF_CKD>("FCTF_CKD"),   field<Categoria, &Categoria::FCTF_CKL>("FCTF_CKL"),
    field<Categoria, &Categoria::FCTF_COD>("FCTF_COD"),   field<Categoria, &Categoria::FCTF_DIA>("FCTF_DIA"),
    field<Categoria, &Categoria::FCTF_LCC>("FCTF_LCC"),   field<Categoria, &Categoria::FCTF_LCR>("FCTF_LCR"),
    field<Categoria, &Categoria::FCTF_LCVC>("FCTF_LCVC"), field<Categoria, &Categoria::FCTF_LIM>("FCTF_LIM"),
    field<Categoria, &Categoria::FCTF_NOM>("FCTF_NOM"),   field<Categoria, &Categoria::FCTF_PAD>("FCTF_PAD"),
};
constexpr RecordLayout kCategoria = recordLayout<Categoria>(kCategoriaFields);

using Cliente = TClienteClass;
constexpr FieldLayout kClienteFields[] = {
    field<Cliente, &Cliente::FCheque>("FCheque"),
    field<Cliente, &Cliente::FCOL_INF>("FCOL_INF"),
    field<Cliente, &Cliente::FCOL_TIP>("FCOL_TIP"),
    field<Cliente, &Cliente::FConsignado>("FConsignado"),
    field<Cliente, &Cliente::FReceber>("FReceber"),
    field<Cliente, &Cliente::FDiasVencimento>("FDiasVencimento"),
    arrayField<Cliente, &Cliente::FFilial>("FFilial", kFilial),
    field<Cliente, &Cliente::FCrediarioVencido>("FCrediarioVencido"),
    field<Cliente, &Cliente::FCrediarioAVencer>("FCrediarioAVencer"),
    field<Cliente, &Cliente::FCrediarioEmitido>("FCrediarioEmitido"),
    field<Cliente, &Cliente::FCrediarioPago>("FCrediarioPago"),
    field<Cliente, &Cliente::FPagamentoLocal>("FPagamentoLocal"),
};
constexpr RecordLayout kCliente = recordLayout<Cliente>(kClienteFields);

using Root = TCategoriaFinanceiraRootClass;
constexpr FieldLayout kRootFields[] = {
    arrayField<Root, &Root::FCategoriaFinanceira>("FCategoriaFinanceira", kCategoria),
    arrayField<Root, &Root::FCliente>("FCliente", kCliente),
};
constexpr RecordLayout kRoot = recordLayout<Root>(kRootFields);

}  // namespace

std::string TFilialClass::ToJsonString() const { return recordToJson(kFilial, *this); }
TFilialClass TFilialClass::FromJsonString(std::string_view json) { return recordFromJson<Filial>(json, kFilial); }

std::string TCategoriaFinanceiraClass::ToJsonString() const { return recordToJson(kCategoria, *this); }
TCategoriaFinanceiraClass TCategoriaFinanceiraClass::FromJsonString(std::string_view json) {
  return recordFromJson<Categoria>(json, kCategoria);
}

std::string TClienteClass::ToJsonString() const { return recordToJson(kCliente, *this); }
TClienteClass TClienteClass::FromJsonString(std::string_view json) { return recordFromJson<Cliente>(json, kCliente); }

std::string TCategoriaFinanceiraRootClass::ToJsonString() const { return recordToJson(kRoot, *this); }
TCategoriaFinanceiraRootClass TCategoriaFinanceiraRootClass::FromJsonString(std::string_view json) {
  return recordFromJson<Root>(json, kRoot);
}

}  // namespace korvo::cloud
