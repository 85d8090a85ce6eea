/*
 * Gives the two balance records, the entry and the root that holds a vector of entries, their JSON
 * conversions. A layout for each record comes first, private to the unnamed namespace, and reading
 * the root works from its layout.
 */
#include "cloud/categoria_financeira_result.h"

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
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

}  // namespace korvo::cloud
