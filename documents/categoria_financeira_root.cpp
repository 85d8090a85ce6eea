/*
 * Explicitly instantiates the JSON conversions of the category answer and of the record types
 * nested in it.
 */
#include "documents/categoria_financeira_root.h"

#include "documents/record_json_definitions.h"

namespace korvo::documents {

template struct RecordJson<TFilialClass>;
template struct RecordJson<TCategoriaFinanceiraClass>;
template struct RecordJson<TClienteClass>;
template struct RecordJson<TCategoriaFinanceiraRootClass>;

}  // namespace korvo::documents
