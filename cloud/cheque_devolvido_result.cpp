#include "cloud/cheque_devolvido_result.h"

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

using Cheque = TChequeDevolvidoClass;
constexpr FieldLayout kChequeFields[] = {
    field<Cheque, &Cheque::FTipo>("FTipo"),
    field<Cheque, &Cheque::FInscricao>("FInscricao"),
    field<Cheque, &Cheque::FTotalCheques>("FTotalCheques"),
    field<Cheque, &Cheque::FChequesDevolvidos>("FChequesDevolvidos"),
    field<Cheque, &Cheque::FErro>("FErro"),
};
constexpr RecordLayout kCheque = recordLayout<Cheque>(kChequeFields);

}  // namespace

std::string TChequeDevolvidoClass::ToJsonString() const { return recordToJson(kCheque, *this); }
TChequeDevolvidoClass TChequeDevolvidoClass::FromJsonString(std::string_view json) {
  return recordFromJson<Cheque>(json, kCheque);
}

}  // namespace korvo::cloud
