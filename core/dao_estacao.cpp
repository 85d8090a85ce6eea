/*
 * Reads and deactivates the rows of table ESTACAO. Reads on the data module use its shared query
 * and hold the lock from bloquear() until the rows are copied out; the update runs inside gravar,
 * on the query it supplies. Both kinds of listing end in the same helper, which turns each row
 * into a TModelEstacao by column name.
 */
#include "core/dao_estacao.h"

#include "core/data_modulo.h"

namespace korvo::core {
namespace {

int integerColumn(const platform::SqliteQuery& query, std::string_view column) {
  return static_cast<int>(query.integer(column));
}

// Reads the row the query stands on without moving it. Columns are looked up by name, so the
// SELECT has to deliver every one of them, as SELECT * does.
TModelEstacao stationFromRow(const platform::SqliteQuery& query) {
  TModelEstacao station;
  station.FContrato = query.text("CONTRATO");
  station.FFilial = integerColumn(query, "FILIAL");
  station.FPlataforma = integerColumn(query, "PLATAFORMA");
  station.FDivisao = integerColumn(query, "DIVISAO");
  station.FArquivoFDB = query.text("ARQ_FDB");
  station.FDiretorioBKP = query.text("DIR_BKP");
  station.FDiretorioNVM = query.text("DIR_NVM");
  station.FSituacao = query.text("SITUACAO");
  station.FMac = query.text("MAC");
  station.FMaquina = query.text("MAQUINA");
  station.FIpLocal = query.text("IPLOCAL");
  station.FUsuario = query.text("USUARIO");
  station.FSenha = query.text("SENHA");
  station.FPorta = integerColumn(query, "PORTA");
  station.FBusiness = query.text("BUSINESS");
  station.FEcommerce = query.text("ECOMMERCE");
  // The field and its column have different names: the value comes from FINANCEIRO.
  station.FChequeReceber = query.text("FINANCEIRO");
  station.FDatasnapPorta = integerColumn(query, "DATASNAP_PORTA");
  station.FDatasnapServidor = query.text("DATASNAP_SERVER");
  station.FReservaHD = integerColumn(query, "RESERVA_HD");
  station.FKorvoIP = query.text("KORVO_IP");
  station.FExcluirApos = integerColumn(query, "EXCLUIR_APOS");
  station.FRepresentante = query.text("REPRESENTANTE");
  station.FPortaRepresentante = integerColumn(query, "PORTA_REPRESENTANTE");
  station.FServidorRepresentante = query.text("SERVER_REPRESENTANTE");
  station.FAzureDias = integerColumn(query, "AZURE_DIAS");
  station.FAzureTotal = integerColumn(query, "AZURE_TOTAL");
  station.FWebServiceDodoDodo = query.text("WEBDODODODO");
  // Has no column of its own; it repeats the value read just above and so must follow it.
  station.FIntegrador = station.FWebServiceDodoDodo;
  station.FPortaWebServiceDodoDodo = integerColumn(query, "PORTA_WEBDODODODO");
  station.FServidorWebServiceDodoDodo = query.text("SERVER_WEBDODODODO");
  return station;
}

// A null situacao means that no parameter is bound, so the SQL must then contain no :SITUACAO.
std::vector<TModelEstacao> listStations(platform::SqliteQuery& query, std::string sql, const char* situacao) {
  query.setSql(std::move(sql));
  if (situacao) query.param("SITUACAO", std::string_view(situacao));
  query.open();
  std::vector<TModelEstacao> stations;
  stations.reserve(query.recordCount());
  for (; !query.eof(); query.next()) stations.push_back(stationFromRow(query));
  query.close();
  return stations;
}

// The guard lives until the rows are copied and the query is closed, so no other holder of the
// lock can reuse the shared query midway. The returned vector needs no lock.
std::vector<TModelEstacao> listStations(TFrmDM& dm, std::string sql, const char* situacao) {
  auto guard = dm.bloquear();
  return listStations(dm.QryDAO(), std::move(sql), situacao);
}

constexpr const char* kActiveStationsSql = "SELECT * FROM ESTACAO where SITUACAO = :SITUACAO ORDER BY PLATAFORMA DESC";

}  // namespace

// Counts the matching rows by opening the query and taking its record count; 0 means the station
// is not registered.
int TDAOEstacao::totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma) {
  auto guard = dm_.bloquear();
  auto& query = dm_.QryDAO();
  query.setSql(
      "SELECT CONTRATO FROM ESTACAO where CONTRATO = :CONTRATO and FILIAL = :FILIAL and PLATAFORMA = :PLATAFORMA");
  query.param("CONTRATO", std::string_view(Contrato));
  query.param("FILIAL", std::int64_t{Filial});
  query.param("PLATAFORMA", std::int64_t{Plataforma});
  query.open();
  const auto total = static_cast<int>(query.recordCount());
  query.close();
  return total;
}

std::vector<TModelEstacao> TDAOEstacao::listagemAtivas() { return listStations(dm_, kActiveStationsSql, "A"); }

// Takes no lock and uses the caller's query, whose SQL and parameters it replaces; the caller must
// keep others off it meanwhile.
std::vector<TModelEstacao> TDAOEstacao::listagemAtivas(platform::SqliteQuery& query) {
  return listStations(query, kActiveStationsSql, "A");
}

std::vector<TModelEstacao> TDAOEstacao::listagem() {
  return listStations(dm_, "SELECT * FROM ESTACAO ORDER BY PLATAFORMA DESC", nullptr);
}

void TDAOEstacao::inativarEstacao(const TModelEstacao& model) {
  dm_.gravar([&](platform::SqliteQuery& query) {
    query.setSql(
        "UPDATE ESTACAO set SITUACAO = :SITUACAO  where CONTRATO = :CONTRATO and  FILIAL = :FILIAL and PLATAFORMA = "
        ":PLATAFORMA");
    // The row is kept but marked "I", so listagemAtivas, which asks for "A", leaves it out while
    // listagem still returns it. A key that matches no row changes nothing and is not reported
    // here.
    query.param("SITUACAO", std::string_view("I"));
    query.param("CONTRATO", std::string_view(model.FContrato));
    query.param("FILIAL", std::int64_t{model.FFilial});
    query.param("PLATAFORMA", std::int64_t{model.FPlataforma});
    query.execute();
  });
}

}  // namespace korvo::core
