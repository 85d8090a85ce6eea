#pragma once

#include "cloud/conexao_datasnap.h"
#include "core/model_estacao.h"

namespace korvo {

// Points `conexao` at the station's cloud document server (DATASNAP_SERVER,
// DATASNAP_PORTA); the next Open() goes there.
void pointAtStation(cloud::ConexaoMongoWebService& conexao, const core::TModelEstacao& station);

}  // namespace korvo
