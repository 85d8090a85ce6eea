#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_servico.h"
#include "util/enum_sistema.h"

namespace korvo::soap {
class servicowebSoap;
}
namespace korvo::util {
class TSistema;
}

namespace korvo::core {

class TFrmDM;

// What callers use for the family's systems, on the data module `dm` (which
// outlives the object).
class TControllerServico {
 public:
  explicit TControllerServico(TFrmDM& dm) : dm_(dm) {}

  bool podeExecutar(util::TEnumSistema Sistema);
  std::vector<TModelServico> listagemMonitor();
  std::vector<TModelServico> listagemSistemas();
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  void ControlarServico(const TModelServico& Servico);
  void efetuarMonitoramento(const TModelServico& Servico);
  int buscarVersao(util::TEnumSistema Sistema);
  void atualizarVersaoServico(util::TEnumSistema Sistema, std::string_view Versao);
  void inativarTodos();

  // Receives a line for the operator (the service's log).
  using Aviso = std::function<void(const std::string& linha)>;

  // Keeps a system of the family running: when `sistemaOperacional` finds no
  // process of its program and its row may run, asks the service manager (command from the
  // settings) to start its service, without waiting. The catalogue's service
  // name and the installed unit's may differ in letter case (Windows ignores
  // it, systemd does not), so the unit is looked up without regard to case in
  // the folders of service_manager.unit_search_path; when none matches,
  // `aviso` (by default the data module's notices) is told and nothing runs.
  // Any error is raised again as a plain error with the same message.
  void iniciarServicoParado(const util::TSistema& sistemaOperacional, util::TEnumSistema Sistema,
                            const Aviso& aviso = {});

  // Refreshes SERVICO from the web service's list of the family's systems:
  // every row is marked "I", then each listed system is inserted or updated
  // (TDAOServico::inserirAtualizarSistemaAzure) and so marked "A" again. When
  // the call fails every row stays "I". A nil item in the answer is an error
  // raised before any item is written, naming its position. Any error is
  // raised again as a plain error with the same message.
  void buscarSistemasAzure(soap::servicowebSoap& WebService);

 private:
  TFrmDM& dm_;
};

}  // namespace korvo::core
