/*
 * Explicitly instantiates the JSON conversion of the returned-cheque answer.
 */
#include "documents/cheque_devolvido_result.h"

#include "documents/record_json_definitions.h"

namespace korvo::documents {

template struct RecordJson<TChequeDevolvidoClass>;

}  // namespace korvo::documents
