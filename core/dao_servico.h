#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/enum_sistema.h"
#include "core/model_servico.h"

namespace korvo::core {

// SQL of table SERVICO, on the data module's shared query, keyed by the
// system's display name. Reads pass their errors to the caller; writes drop theirs.
class TDAOServico {
 public:
  static bool podeExecutar(TEnumSistema Sistema);
  static int buscarVersao(TEnumSistema Sistema);
  static std::vector<TModelServico> listagemMonitor();
  static std::vector<TModelServico> listagemSistemas();
  static void controlarServico(const TModelServico& Servico);
  static void efetuarMonitoramento(const TModelServico& Servico);
  static void atualizarVersaoServico(TEnumSistema Sistema, std::string_view Versao);
  static void inativarTodos();
};

}  // namespace korvo::core
