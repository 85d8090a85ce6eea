#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model_servico.h"
#include "platform/sqlite_query.h"
#include "util/enum_sistema.h"

namespace korvo::soap {
struct AzureVersaoSistema;
}
namespace korvo::core {
class TFrmDM;
}

namespace korvo::core {

// SQL of table SERVICO, on the shared query of the data module `dm` (which
// outlives the object), keyed by the system's display name. Reads pass their
// errors to the caller; writes drop theirs.
class TDAOServico {
 public:
  explicit TDAOServico(TFrmDM& dm) : dm_(dm) {}

  bool podeExecutar(util::TEnumSistema Sistema);
  // The same, read through `query` on a connection of the caller's own (the
  // installation check reads without the data module); takes no lock.
  static bool podeExecutar(platform::SqliteQuery& query, util::TEnumSistema Sistema);
  int buscarVersao(util::TEnumSistema Sistema);
  std::vector<TModelServico> listagemMonitor();
  std::vector<TModelServico> listagemSistemas();
  void controlarServico(const TModelServico& Servico);
  void efetuarMonitoramento(const TModelServico& Servico);
  void atualizarVersaoServico(util::TEnumSistema Sistema, std::string_view Versao);
  void inativarTodos();
  // Inserts or replaces the row of one system of the web service's list: name
  // and Windows-service flag from the list, SITUACAO "A", and the flags and
  // version the row already had (a new system starts with "N" flags and
  // version 1800101). Listing and insert are one unit under the module's lock,
  // in one transaction; an error rolls back and is dropped.
  void inserirAtualizarSistemaAzure(const soap::AzureVersaoSistema& Sistema);

 private:
  TFrmDM& dm_;
};

}  // namespace korvo::core
