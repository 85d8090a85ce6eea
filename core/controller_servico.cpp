/*
 * Passes most requests about the systems straight to a TDAOServico made for the call. Two jobs
 * have steps of their own: starting a stopped service, and refreshing the stored systems from the
 * web service. Both take their settings from the data module.
 */
#include "core/controller_servico.h"

#include <cstddef>
#include <string>

#include "core/dao_servico.h"
#include "core/data_modulo.h"
#include "platform/error.h"
#include "platform/service_manager.h"
#include "soap/servicoweb.h"
#include "util/sistema.h"

namespace korvo::core {

bool TControllerServico::podeExecutar(util::TEnumSistema Sistema) { return TDAOServico(dm_).podeExecutar(Sistema); }

std::vector<TModelServico> TControllerServico::listagemMonitor() { return TDAOServico(dm_).listagemMonitor(); }

std::vector<TModelServico> TControllerServico::listagemSistemas() { return TDAOServico(dm_).listagemSistemas(); }

void TControllerServico::ControlarServico(const TModelServico& Servico) { TDAOServico(dm_).controlarServico(Servico); }

void TControllerServico::efetuarMonitoramento(const TModelServico& Servico) {
  TDAOServico(dm_).efetuarMonitoramento(Servico);
}

int TControllerServico::buscarVersao(util::TEnumSistema Sistema) { return TDAOServico(dm_).buscarVersao(Sistema); }

void TControllerServico::atualizarVersaoServico(util::TEnumSistema Sistema, std::string_view Versao) {
  TDAOServico(dm_).atualizarVersaoServico(Sistema, Versao);
}

void TControllerServico::inativarTodos() { TDAOServico(dm_).inativarTodos(); }

void TControllerServico::iniciarServicoParado(const util::TSistema& sistemaOperacional, util::TEnumSistema Sistema,
                                              const Aviso& aviso) {
  try {
    TModelServico servico;
    servico.FDescricao = util::descricaoSistema(Sistema);
    // A running process, or a row that may not run, ends the call silently; only a missing unit is
    // reported.
    if (sistemaOperacional.FindProcess(servico.DescricaoProcesso()) != 0) return;
    if (!TDAOServico(dm_).podeExecutar(Sistema)) return;
    const auto nome = servico.DescricaoServico();
    const auto& pastas = dm_.settings().text(platform::setting::kUnitSearchPath);
    const auto installedName = platform::ServiceManager::installedUnitName(nome, pastas);
    if (!installedName) {
      const auto linha = "Nenhum serviço instalado corresponde a " + nome +
                         " (procurado sem distinguir maiúsculas e minúsculas em " + pastas + "); não foi iniciado";
      // Calling an empty std::function would throw, so the default is chosen here.
      aviso ? aviso(linha) : dm_.notificar(linha);
      return;
    }
    // The spelling found on disk is passed on, not `nome`, because the two may differ in letter
    // case.
    platform::ServiceManager(dm_.settings().text(platform::setting::kServiceStartCommand)).requestStart(*installedName);
  } catch (const std::exception& error) {
    throw Error(std::string(errorMessage(error)));
  }
}

void TControllerServico::buscarSistemasAzure(soap::servicowebSoap& WebService) {
  try {
    soap::AzureVersaoSistema request;
    request.token = dm_.settings().text(platform::setting::kWebServiceToken);
    request.sistema = 0;
    request.data = DateTime::now();
    request.quantidade = 0;
    TDAOServico dao(dm_);
    dao.inativarTodos();
    auto systems = WebService.GetListagemSistemas(request);
    // A nil item is no system: writing it as code 0 would overwrite row 0.
    for (std::size_t position = 0; position < systems.size(); ++position) {
      if (!systems[position]) {
        // The index counts from 0 and the message from 1: a nil at index 2 is reported as item 3.
        throw Error("O item " + std::to_string(position + 1) + " da listagem de sistemas do serviço web é nulo");
      }
    }
    // A loop of its own, so that a nil late in the list is found before the first write; the
    // dereference relies on that check.
    for (const auto& sistema : systems) dao.inserirAtualizarSistemaAzure(*sistema);
  } catch (const std::exception& error) {
    // Only the message survives, so callers cannot tell causes apart by exception type.
    throw Error(std::string(errorMessage(error)));
  }
}

}  // namespace korvo::core
