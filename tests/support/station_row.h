#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sqlite.h"

namespace korvo::testing {

// One ESTACAO row as the family's configuration program saves it, with the
// values most tests give a station. The optional columns are written only
// when set: an unset one keeps the table's default, which some tests read
// back (DATASNAP_PORTA 211, PORTA 3050, a NULL ARQ_FDB).
struct StationRow {
  std::string contract = "LOJA01";                 // CONTRATO
  int branch = 1;                                  // FILIAL
  int platform = 1;                                // PLATAFORMA
  std::string status = "A";                        // SITUACAO
  std::string mac = "mac";                         // MAC
  std::string machine = "srv";                     // MAQUINA: the ERP database's host
  std::string localIp = "10.0.0.1";                // IPLOCAL
  std::string webDodoDodo = "S";                   // WEBDODODODO: 'S' when this station serves the methods
  std::optional<std::int64_t> erpPort{};           // PORTA
  std::optional<std::string> erpFile{};            // ARQ_FDB
  std::optional<std::string> webDodoDodoServer{};  // SERVER_WEBDODODODO
  std::optional<std::int64_t> webDodoDodoPort{};   // PORTA_WEBDODODODO
  std::optional<std::string> datasnapServer{};     // DATASNAP_SERVER: the cloud document server
  std::optional<std::int64_t> datasnapPort{};      // DATASNAP_PORTA
};

namespace station_row_detail {

using ColumnValue = std::variant<std::int64_t, std::string>;

struct Column {
  std::string name;
  ColumnValue value;
};

template <typename T>
void addIfSet(std::vector<Column>& columns, const char* name, const std::optional<T>& value) {
  if (value) columns.push_back({name, *value});
}

inline std::vector<Column> columnsOf(const StationRow& row) {
  std::vector<Column> columns{
      {"CONTRATO", row.contract},
      {"FILIAL", std::int64_t{row.branch}},
      {"PLATAFORMA", std::int64_t{row.platform}},
      {"SITUACAO", row.status},
      {"MAC", row.mac},
      {"MAQUINA", row.machine},
      {"IPLOCAL", row.localIp},
      {"WEBDODODODO", row.webDodoDodo},
  };
  addIfSet(columns, "PORTA", row.erpPort);
  addIfSet(columns, "ARQ_FDB", row.erpFile);
  addIfSet(columns, "SERVER_WEBDODODODO", row.webDodoDodoServer);
  addIfSet(columns, "PORTA_WEBDODODODO", row.webDodoDodoPort);
  addIfSet(columns, "DATASNAP_SERVER", row.datasnapServer);
  addIfSet(columns, "DATASNAP_PORTA", row.datasnapPort);
  return columns;
}

inline std::string insertSql(const std::vector<Column>& columns) {
  std::string names;
  std::string parameters;
  for (const auto& column : columns) {
    const char* separator = names.empty() ? "" : ", ";
    names += separator + column.name;
    parameters += separator + platform::sqliteParameterKey(column.name);
  }
  return "INSERT INTO ESTACAO (" + names + ") VALUES (" + parameters + ")";
}

}  // namespace station_row_detail

// Writes `row` through `database`; a caller sharing the connection holds its
// lock (the data module's bloquear()).
inline void insertStation(platform::SqliteDatabase& database, const StationRow& row) {
  const auto columns = station_row_detail::columnsOf(row);
  platform::SqliteStatement insert(database, station_row_detail::insertSql(columns));
  for (const auto& column : columns) {
    const auto key = platform::sqliteParameterKey(column.name);
    std::visit([&](const auto& value) { insert.bind(key, value); }, column.value);
  }
  insert.step();
}

}  // namespace korvo::testing
