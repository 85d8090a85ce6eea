#include "documents/categoria_financeira_root.h"

#include "documents/json_reader.h"
#include "documents/record_layout.h"
#include "documents/record_writer.h"

namespace korvo::documents {
namespace {

KORVO_CLOUD_DEFINE_LAYOUT(TFilialClass)
KORVO_CLOUD_DEFINE_LAYOUT(TCategoriaFinanceiraClass)
KORVO_CLOUD_DEFINE_LAYOUT(TClienteClass)
KORVO_CLOUD_DEFINE_LAYOUT(TCategoriaFinanceiraRootClass)

}  // namespace

KORVO_CLOUD_DEFINE_JSON(TFilialClass)
KORVO_CLOUD_DEFINE_JSON(TCategoriaFinanceiraClass)
KORVO_CLOUD_DEFINE_JSON(TClienteClass)
KORVO_CLOUD_DEFINE_JSON(TCategoriaFinanceiraRootClass)

}  // namespace korvo::documents
