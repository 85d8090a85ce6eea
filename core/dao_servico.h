#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/enum_sistema.h"
#include "core/model_servico.h"
#include "platform/sqlite_query.h"
#include "soap/servicoweb_registros.h"

namespace korvo::core {

// SQL of table SERVICO, on the data module's shared query, keyed by the
// system's display name. Reads pass their errors to the caller; writes drop theirs.
class TDAOServico {
 public:
  static bool podeExecutar(TEnumSistema Sistema);
  // The same, read through `query` on a connection of the caller's own (the
  // installation check reads without the data module); takes no lock.
  static bool podeExecutar(platform::SqliteQuery& query, TEnumSistema Sistema);
  static int buscarVersao(TEnumSistema Sistema);
  static std::vector<TModelServico> listagemMonitor();
  static std::vector<TModelServico> listagemSistemas();
  static void controlarServico(const TModelServico& Servico);
  static void efetuarMonitoramento(const TModelServico& Servico);
  static void atualizarVersaoServico(TEnumSistema Sistema, std::string_view Versao);
  static void inativarTodos();
  // Inserts or replaces the row of one system of the web service's list: name
  // and Windows-service flag from the list, SITUACAO "A", and the flags and
  // version the row already had (a new system starts with "N" flags and
  // version 1800101). Listing and insert are one unit under the module's lock,
  // in one transaction; an error rolls back and is dropped.
  static void inserirAtualizarSistemaAzure(const soap::AzureVersaoSistema& Sistema);
};

}  // namespace korvo::core
