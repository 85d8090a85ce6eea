/*
 * Gives the flat returned-cheque record its JSON conversions, from a layout private to the unnamed
 * namespace.
 */
#include "cloud/cheque_devolvido_result.h"

#include "cloud/json_reader.h"
#include "cloud/record_layout.h"
#include "cloud/record_writer.h"

namespace korvo::cloud {
namespace {

KORVO_CLOUD_DEFINE_LAYOUT(TChequeDevolvidoClass)

}  // namespace

KORVO_CLOUD_DEFINE_JSON(TChequeDevolvidoClass)

}  // namespace korvo::cloud
