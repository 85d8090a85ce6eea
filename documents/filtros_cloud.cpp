/*
 * Explicitly instantiates the JSON conversions of the general and category-balance filters.
 */
#include "documents/filtros_cloud.h"

#include "documents/record_json_definitions.h"

namespace korvo::documents {

template struct RecordJson<TLibFiltrosCloud>;
template struct RecordJson<TLibFiltrosCategoriaFinanceira>;

}  // namespace korvo::documents
