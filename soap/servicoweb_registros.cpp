#include "soap/servicoweb_registros.h"

#include <array>

namespace korvo::soap {
namespace {

#define KORVO_SW_REGISTER_RECORD(Nome, TipoXml) RegistroTipo{#Nome, Nome::kXmlType, {}},
#define KORVO_SW_REGISTER_TWIN(Nome, Base) RegistroTipo{#Nome, Nome::kXmlType, {}},
#define KORVO_SW_REGISTER_ARRAY(Nome, TipoXml, Elemento) RegistroTipo{#Nome, TipoXml, #Elemento},

constexpr std::array kRegistros{
    KORVO_SW_RECORDS(KORVO_SW_REGISTER_RECORD, KORVO_SW_REGISTER_TWIN)  //
    KORVO_SW_ARRAYS(KORVO_SW_REGISTER_ARRAY)                            //
};

// The tables and the registration list name the same records.
#define KORVO_SW_CHECK_RECORD(Nome, TipoXml) static_assert(Nome::kXmlType == TipoXml);
#define KORVO_SW_CHECK_TWIN(Nome, Base) static_assert(std::is_base_of_v<Base, Nome>);
KORVO_SW_RECORDS(KORVO_SW_CHECK_RECORD, KORVO_SW_CHECK_TWIN)

}  // namespace

std::span<const RegistroTipo> registrosTipos() { return kRegistros; }

}  // namespace korvo::soap
