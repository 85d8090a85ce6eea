#include "documents/categoria_financeira_result.h"

#include "documents/json_reader.h"
#include "documents/record_layout.h"
#include "documents/record_writer.h"

namespace korvo::documents {
namespace {

KORVO_CLOUD_DEFINE_LAYOUT(TCategoriaFinanceiraSaldoClass)
KORVO_CLOUD_DEFINE_LAYOUT(TCategoriaFinSaldoRootClass)

}  // namespace

KORVO_CLOUD_DEFINE_JSON(TCategoriaFinanceiraSaldoClass)
KORVO_CLOUD_DEFINE_JSON(TCategoriaFinSaldoRootClass)

TCategoriaFinSaldoRootClass TCategoriaFinSaldoRootClass::FromJsonString(std::string_view json,
                                                                       const JsonReadOptions& options) {
  return recordFromJson(json, kTCategoriaFinSaldoRootClassLayout, options);
}

}  // namespace korvo::documents
