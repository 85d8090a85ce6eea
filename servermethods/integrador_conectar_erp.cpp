#include "core/estacao_servidora.h"
#include "platform/scope_exit.h"
#include "servermethods/integrador.h"
#include "servermethods/integrador_log.h"

namespace korvo {

// Connects Conexao to the ERP database of the first serving station that
// opens. Only the run flag and the station list can make it fail; a station
// whose database does not open is logged by its message alone and the next
// one is tried. The closing line is written whatever happened.
std::optional<std::vector<core::TModelEstacao>> TIntegrador::conectarERP() {
  const ScopeExit closingLine([this] { registrar(erpConnectedLine(Conexao.isOpen())); });

  registrar(plainLine("Verifica Execução"));
  if (!dependencies_.podeExecutar()) return std::nullopt;
  registrar(plainLine("Inicio conexão"));
  auto stations = dependencies_.listarEstacoesAtivas();
  core::onFirstServingStation(
      stations,
      [this](const core::TModelEstacao& station) {
        const auto conexao = station.getConexao();
        registrar(plainLine("Conexão DodoDodo --> " + conexao));
        Conexao.setParam("DATABASE", conexao);
        Conexao.open();
      },
      [this](const std::exception& erro) { registrar(plainLine(std::string(errorMessage(erro)))); });
  return stations;
}

}  // namespace korvo
