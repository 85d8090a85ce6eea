#include "documents/cheque_devolvido_result.h"

#include "documents/json_reader.h"
#include "documents/record_layout.h"
#include "documents/record_writer.h"

namespace korvo::documents {
namespace {

KORVO_CLOUD_DEFINE_LAYOUT(TChequeDevolvidoClass)

}  // namespace

KORVO_CLOUD_DEFINE_JSON(TChequeDevolvidoClass)

}  // namespace korvo::documents
