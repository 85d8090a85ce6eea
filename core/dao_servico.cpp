/*
 * Reads and changes the rows of table SERVICO: the run, update and monitor flags, the version and
 * the active mark. Reads lock the data module, run on its QryDAO and close it before returning;
 * changes go through gravar, which adds the transaction. The run-flag check can instead use a
 * query passed in by the caller. Updates of one system find its row by SISTEMA, while the merge of
 * the web service's list matches on CODIGO.
 */
#include "core/dao_servico.h"

#include "core/data_modulo.h"
#include "soap/servicoweb_registros.h"

namespace korvo::core {
namespace {

TModelServico serviceFromRow(const platform::SqliteQuery& query) {
  TModelServico servico;
  servico.FCodigo = static_cast<int>(query.integer("CODIGO"));
  servico.FDescricao = query.text("SISTEMA");
  servico.FExecutar = query.text("EXECUTAR");
  servico.FAtualizar = query.text("ATUALIZAR");
  servico.FMonitorar = query.text("MONITORAR");
  servico.FServico = query.text("SERVICO");
  servico.FVersao = static_cast<int>(query.integer("VERSAO"));
  return servico;
}

// The lock spans setSql to close because QryDAO is shared: another operation in between would
// replace the SQL or move the cursor. Rows are copied into the vector before the query closes.
std::vector<TModelServico> listStations(TFrmDM& dm, std::string sql) {
  auto guard = dm.bloquear();
  auto& query = dm.QryDAO();
  query.setSql(std::move(sql));
  query.open();
  std::vector<TModelServico> services;
  services.reserve(query.recordCount());
  for (; !query.eof(); query.next()) services.push_back(serviceFromRow(query));
  query.close();
  return services;
}

// Opens `sql` with SISTEMA bound to the system's display name and reads one column of the first row.
template <typename Read>
auto readFirstRow(platform::SqliteQuery& query, std::string sql, util::TEnumSistema sistema, Read read) {
  query.setSql(std::move(sql));
  query.param("SISTEMA", std::string_view(util::descricaoSistema(sistema)));
  query.open();
  auto valor = read(query);
  query.close();
  return valor;
}

// Takes the lock and hands QryDAO to the overload above, which takes none; the guard lasts until
// that overload has closed the query.
template <typename Read>
auto readFirstRow(TFrmDM& dm, std::string sql, util::TEnumSistema sistema, Read read) {
  auto guard = dm.bloquear();
  return readFirstRow(dm.QryDAO(), std::move(sql), sistema, read);
}

constexpr const char* kRunFlagSql = "SELECT EXECUTAR FROM SERVICO WHERE SISTEMA = :SISTEMA";
// Exactly "S" means the system may run; "N" or a lower-case "s" gives false.
bool runFlagSet(const platform::SqliteQuery& query) { return query.text("EXECUTAR") == "S"; }

}  // namespace

bool TDAOServico::podeExecutar(util::TEnumSistema Sistema) {
  return readFirstRow(dm_, kRunFlagSql, Sistema, runFlagSet);
}

bool TDAOServico::podeExecutar(platform::SqliteQuery& query, util::TEnumSistema Sistema) {
  return readFirstRow(query, kRunFlagSql, Sistema, runFlagSet);
}

int TDAOServico::buscarVersao(util::TEnumSistema Sistema) {
  return readFirstRow(dm_, "SELECT VERSAO FROM SERVICO WHERE SISTEMA = :SISTEMA", Sistema,
                      [](const platform::SqliteQuery& q) { return static_cast<int>(q.integer("VERSAO")); });
}

std::vector<TModelServico> TDAOServico::listagemMonitor() {
  return listStations(dm_, "SELECT * FROM SERVICO WHERE MONITORAR = 'S' ");
}

// Includes rows with SITUACAO "I", so inserirAtualizarSistemaAzure also finds the flags of a
// system that was switched off.
std::vector<TModelServico> TDAOServico::listagemSistemas() { return listStations(dm_, "SELECT * FROM SERVICO "); }

void TDAOServico::controlarServico(const TModelServico& Servico) {
  dm_.gravar([&](platform::SqliteQuery& query) {
    query.setSql(
        "UPDATE SERVICO set EXECUTAR = :EXECUTAR, ATUALIZAR = :ATUALIZAR, MONITORAR = :MONITORAR  where SISTEMA = "
        ":SISTEMA ");
    query.param("EXECUTAR", std::string_view(Servico.FExecutar));
    query.param("ATUALIZAR", std::string_view(Servico.FAtualizar));
    query.param("MONITORAR", std::string_view(Servico.FMonitorar));
    query.param("SISTEMA", std::string_view(Servico.FDescricao));
    query.execute();
  });
}

// Writes MONITORAR alone, so an outdated EXECUTAR or ATUALIZAR in the caller's copy does not
// overwrite the row.
void TDAOServico::efetuarMonitoramento(const TModelServico& Servico) {
  dm_.gravar([&](platform::SqliteQuery& query) {
    query.setSql("UPDATE SERVICO set MONITORAR = :MONITORAR  where SISTEMA = :SISTEMA ");
    query.param("MONITORAR", std::string_view(Servico.FMonitorar));
    query.param("SISTEMA", std::string_view(Servico.FDescricao));
    query.execute();
  });
}

void TDAOServico::atualizarVersaoServico(util::TEnumSistema Sistema, std::string_view Versao) {
  dm_.gravar([&](platform::SqliteQuery& query) {
    query.setSql("UPDATE SERVICO set VERSAO = :VERSAO where SISTEMA = :SISTEMA ");
    // The conversion runs inside the change, so an exception from it is dropped by gravar like an
    // SQL error and the stored version stays.
    query.param("VERSAO", std::int64_t{TModelServico::versaoComoInteiro(Versao)});
    query.param("SISTEMA", std::string_view(util::descricaoSistema(Sistema)));
    query.execute();
  });
}

void TDAOServico::inativarTodos() {
  dm_.gravar([](platform::SqliteQuery& query) {
    // No WHERE: every row becomes "I". Calling inserirAtualizarSistemaAzure afterwards for each
    // listed system sets those rows back to "A".
    query.setSql("UPDATE SERVICO set SITUACAO = :SITUACAO ");
    query.param("SITUACAO", std::string_view("I"));
    query.execute();
  });
}

void TDAOServico::inserirAtualizarSistemaAzure(const soap::AzureVersaoSistema& Sistema) {
  dm_.gravar([&](platform::SqliteQuery& query) {
    TModelServico current;
    current.FExecutar = "N";
    current.FAtualizar = "N";
    current.FMonitorar = "N";
    current.FVersao = 1800101;
    // The listing runs on the same shared query, inside the transaction and
    // under the lock that gravar holds, so no other write slips in between.
    for (auto& servico : listagemSistemas()) {
      // Matched by CODIGO, not by name, so a system renamed in the web service's list keeps its
      // flags and version.
      if (servico.FCodigo == Sistema.sistema) {
        current = std::move(servico);
        break;
      }
    }
    // Set only after the listing, which puts its own SQL on this same query. REPLACE deletes the
    // old row with this CODIGO and writes a new one, so a column that must survive has to be read
    // into current first and bound again below.
    query.setSql(
        "INSERT OR REPLACE INTO SERVICO (CODIGO,SISTEMA,SERVICO,EXECUTAR,ATUALIZAR,MONITORAR,VERSAO,SITUACAO) VALUES "
        "(:CODIGO,:SISTEMA,:SERVICO,:EXECUTAR,:ATUALIZAR,:MONITORAR,:VERSAO,:SITUACAO) ");
    // A text the service left out is written empty.
    const auto descricao = Sistema.descricao.value_or("");
    const auto servicoWindows = Sistema.servicoWindows.value_or("");
    query.param("CODIGO", std::int64_t{Sistema.sistema});
    query.param("SISTEMA", std::string_view(descricao));
    query.param("SERVICO", std::string_view(servicoWindows));
    query.param("EXECUTAR", std::string_view(current.FExecutar));
    query.param("ATUALIZAR", std::string_view(current.FAtualizar));
    query.param("MONITORAR", std::string_view(current.FMonitorar));
    query.param("VERSAO", std::int64_t{current.FVersao});
    query.param("SITUACAO", std::string_view("A"));
    query.execute();
  });
}

}  // namespace korvo::core
