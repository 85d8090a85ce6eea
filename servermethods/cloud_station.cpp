#include "servermethods/cloud_station.h"

#include <string>

namespace korvo {

void pointAtStation(cloud::ConexaoMongoWebService& conexao, const core::TModelEstacao& estacao) {
  conexao.SetParam("HostName", estacao.FDatasnapServidor);
  conexao.SetParam("Port", std::to_string(estacao.FDatasnapPorta));
}

}  // namespace korvo
