/*
 * Gives the category and credit answer its JSON conversions, record by record. The layouts list
 * the branch, category and customer records ahead of the root whose vectors hold them.
 */
#include "cloud/categoria_financeira_root.h"

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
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

}  // namespace korvo::cloud
