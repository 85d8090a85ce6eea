#include "core/estacao_servidora.h"

namespace korvo::core {

bool isEstacaoServidora(const TModelEstacao& estacao) {
  return estacao.isKorvoWebServiceDodoDodo() && estacao.FFilial == 1;
}

void paraCadaEstacaoServidora(const std::vector<TModelEstacao>& estacoes,
                              const std::function<void(const TModelEstacao&)>& acao) {
  for (const auto& estacao : estacoes) {
    if (isEstacaoServidora(estacao)) acao(estacao);
  }
}

bool naPrimeiraEstacaoServidora(const std::vector<TModelEstacao>& estacoes,
                                const std::function<void(const TModelEstacao&)>& acao,
                                const std::function<void(const std::exception&)>& falha) {
  for (const auto& estacao : estacoes) {
    if (!isEstacaoServidora(estacao)) continue;
    try {
      acao(estacao);
      return true;
    } catch (const std::exception& error) {
      falha(error);
    }
  }
  return false;
}

}  // namespace korvo::core
