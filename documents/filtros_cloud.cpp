#include "documents/filtros_cloud.h"

#include "documents/json_reader.h"
#include "documents/record_layout.h"
#include "documents/record_writer.h"

namespace korvo::documents {
namespace {

KORVO_CLOUD_DEFINE_ENUM_LAYOUT(TSituacao)
KORVO_CLOUD_DEFINE_ENUM_LAYOUT(TTipoData)

KORVO_CLOUD_DEFINE_LAYOUT(TLibReceber)
KORVO_CLOUD_DEFINE_LAYOUT(TLibColaborador)
KORVO_CLOUD_DEFINE_LAYOUT(TLibLanctoCaixaFilial)
KORVO_CLOUD_DEFINE_LAYOUT(TLibColaboradorEmpresaOcorrencia)
KORVO_CLOUD_DEFINE_LAYOUT(TLibFiltrosCloud)
KORVO_CLOUD_DEFINE_LAYOUT(TLibCategoriaFinanceiraSaldo)
KORVO_CLOUD_DEFINE_DERIVED_LAYOUT(TLibFiltrosCategoriaFinanceira, TLibFiltrosCloud)

}  // namespace

KORVO_CLOUD_DEFINE_JSON(TLibFiltrosCloud)
KORVO_CLOUD_DEFINE_JSON(TLibFiltrosCategoriaFinanceira)

}  // namespace korvo::documents
