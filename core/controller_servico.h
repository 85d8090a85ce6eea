#pragma once

#include <functional>
#include <string>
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

  // Receives a line for the operator (the service's log).
  using Aviso = std::function<void(const std::string& linha)>;

  // Keeps a system of the family running: when no process of its program is
  // found and its row may run, asks the service manager (command from the
  // settings) to start its service, without waiting. The catalogue's service
  // name and the installed unit's may differ in letter case (Windows ignores
  // it, systemd does not), so the unit is looked up without regard to case in
  // the folders of service_manager.unit_search_path; when none matches,
  // `aviso` (by default the data module's notices) is told and nothing runs.
  // Any error is raised again as a plain error with the same message.
  static void iniciarServicoParado(TEnumSistema Sistema, const Aviso& aviso = {});

  // Refreshes SERVICO from the web service's list of the family's systems:
  // every row is marked "I", then each listed system is inserted or updated
  // (TDAOServico::inserirAtualizarSistemaAzure) and so marked "A" again. When
  // the call fails every row stays "I". A nil item in the answer is an error
  // raised before any item is written, naming its position. Any error is
  // raised again as a plain error with the same message.
  static void buscarSistemasAzure(soap::servicowebSoap& WebService);
};

}  // namespace korvo::core
