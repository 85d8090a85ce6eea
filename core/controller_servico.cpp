#include "core/controller_servico.h"

#include <cstddef>
#include <string>

#include "core/dao_servico.h"
#include "core/data_modulo.h"
#include "platform/error.h"
#include "platform/service_manager.h"
#include "util/sistema.h"

namespace korvo::core {

bool TControllerServico::podeExecutar(TEnumSistema Sistema) { return TDAOServico::podeExecutar(Sistema); }

std::vector<TModelServico> TControllerServico::listagemMonitor() { return TDAOServico::listagemMonitor(); }

std::vector<TModelServico> TControllerServico::listagemSistemas() { return TDAOServico::listagemSistemas(); }

void TControllerServico::ControlarServico(const TModelServico& Servico) { TDAOServico::controlarServico(Servico); }

void TControllerServico::efetuarMonitoramento(const TModelServico& Servico) {
  TDAOServico::efetuarMonitoramento(Servico);
}

int TControllerServico::buscarVersao(TEnumSistema Sistema) { return TDAOServico::buscarVersao(Sistema); }

void TControllerServico::atualizarVersaoServico(TEnumSistema Sistema, std::string_view Versao) {
  TDAOServico::atualizarVersaoServico(Sistema, Versao);
}

void TControllerServico::inativarTodos() { TDAOServico::inativarTodos(); }

void TControllerServico::iniciarServicoParado(TEnumSistema Sistema, const Aviso& aviso) {
  try {
    TModelServico servico;
    servico.FDescricao = descricaoSistema(Sistema);
    if (util::TSistema::GetInstance().FindProcess(servico.DescricaoProcesso()) != 0) return;
    if (!TDAOServico::podeExecutar(Sistema)) return;
    auto& dm = TFrmDM::instancia();
    const auto nome = servico.DescricaoServico();
    const auto& pastas = dm.settings().text(platform::setting::kUnitSearchPath);
    const auto instalado = platform::ServiceManager::installedUnitName(nome, pastas);
    if (!instalado) {
      const auto linha = "Nenhum serviço instalado corresponde a " + nome +
                         " (procurado sem distinguir maiúsculas e minúsculas em " + pastas + "); não foi iniciado";
      aviso ? aviso(linha) : dm.notificar(linha);
      return;
    }
    platform::ServiceManager(dm.settings().text(platform::setting::kServiceStartCommand)).requestStart(*instalado);
  } catch (const std::exception& error) {
    throw Error(error.what());
  }
}

void TControllerServico::buscarSistemasAzure(soap::servicowebSoap& WebService) {
  try {
    soap::AzureVersaoSistema pedido;
    pedido.token = TFrmDM::instancia().settings().text(platform::setting::kWebServiceToken);
    pedido.sistema = 0;
    pedido.data = DateTime::now();
    pedido.quantidade = 0;
    TDAOServico::inativarTodos();
    auto sistemas = WebService.GetListagemSistemas(pedido);
    // A nil item is no system: writing it as code 0 would overwrite row 0.
    for (std::size_t posicao = 0; posicao < sistemas.size(); ++posicao) {
      if (!sistemas[posicao]) {
        throw Error("O item " + std::to_string(posicao + 1) + " da listagem de sistemas do serviço web é nulo");
      }
    }
    for (const auto& sistema : sistemas) TDAOServico::inserirAtualizarSistemaAzure(*sistema);
  } catch (const std::exception& error) {
    throw Error(error.what());
  }
}

}  // namespace korvo::core
