/*
 * Explicitly instantiates the JSON conversions of the balance entry and of its enclosing answer.
 */
#include "documents/categoria_financeira_result.h"

#include "documents/record_json_definitions.h"

namespace korvo::documents {

template struct RecordJson<TCategoriaFinanceiraSaldoClass>;
template struct RecordJson<TCategoriaFinSaldoRootClass>;

}  // namespace korvo::documents
