/*
 * Writes a station's host and port into a connection's parameters, the port as decimal text.
 */
#include "servermethods/cloud_station.h"

#include <string>

namespace korvo {

void pointAtStation(cloud::ConexaoMongoWebService& conexao, const core::TModelEstacao& station) {
  conexao.SetParam("HostName", station.FDatasnapServidor);
  conexao.SetParam("Port", std::to_string(station.FDatasnapPorta));
}

}  // namespace korvo
