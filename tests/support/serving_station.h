#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "platform/settings.h"
#include "platform/sqlite.h"
#include "tests/support/station_row.h"

namespace korvo::testing {

// Where the one serving station of a test store finds its ERP database and
// its cloud document server.
struct ServingStation {
  std::string erpHost;
  std::uint16_t erpPort = 0;
  std::string erpPath;
  std::uint16_t cloudPort = 0;
};

// The configuration database in `dir` as the family's other programs leave
// it for this service: the schema up to date, the integrator's service row
// allowed to run, and one serving station.
inline void writeStoreConfiguration(const std::filesystem::path& dir, const ServingStation& station) {
  core::TFrmDM dm(platform::Settings{}, [](const std::string&) {});
  dm.abrirAoLado(dir);
  core::TControllerVersaoSistema(dm).AtualizarBancoDados();
  {
    auto guard = dm.bloquear();
    dm.SQLiteConnection().execute(
        "INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S')");
    insertStation(dm.SQLiteConnection(), {.machine = station.erpHost,
                                          .erpPort = station.erpPort,
                                          .erpFile = station.erpPath,
                                          .webDodoDodoPort = 0,
                                          .datasnapServer = "127.0.0.1",
                                          .datasnapPort = station.cloudPort});
  }
}

}  // namespace korvo::testing
