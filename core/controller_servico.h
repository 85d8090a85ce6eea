#pragma once

#include <string_view>
#include <vector>

#include "core/enum_sistema.h"
#include "core/model_servico.h"
#include "soap/servicoweb.h"

namespace korvo::core {

// What callers use for the family's systems.
class TControllerServico {
 public:
  static bool podeExecutar(TEnumSistema Sistema);
  static std::vector<TModelServico> listagemMonitor();
  static std::vector<TModelServico> listagemSistemas();
  static void ControlarServico(const TModelServico& Servico);
  static void efetuarMonitoramento(const TModelServico& Servico);
  static int buscarVersao(TEnumSistema Sistema);
  static void atualizarVersaoServico(TEnumSistema Sistema, std::string_view Versao);
  static void inativarTodos();

  // Keeps a system of the family running: when no process of its program is
  // found and its row may run, asks the service manager (command from the
  // settings) to start its service, without waiting. Any error is raised
  // again as a plain error with the same message.
  static void iniciarServicoParado(TEnumSistema Sistema);

  // Refreshes SERVICO from the web service's list of the family's systems:
  // every row is marked "I", then each listed system is inserted or updated
  // (TDAOServico::inserirAtualizarSistemaAzure) and so marked "A" again. When
  // the call fails every row stays "I". Any error is raised again as a plain
  // error with the same message.
  static void buscarSistemasAzure(soap::servicowebSoap& WebService);
};

}  // namespace korvo::core
