// GetSaldoCategoriaFinanceiraFilial: the category balance broken down by
// branch, with the customer's instalment-credit figures. The cloud answers
// one entry per branch; those are merged branch by branch with this store's
// ERP totals, and the branches only the cloud knows follow.
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

constexpr std::string_view kMetodo = "GetSaldoCategoriaFinanceiraFilial";

class SaldoPorFilial {
 public:
  SaldoPorFilial(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                 const ParteNuvem& nuvem)
      : conexao_(conexao), tipo_(tipo), inscricao_(inscricao), nuvem_(nuvem) {}

  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& estacao) {
    const auto nuvem = nuvem_(estacao);
    const auto mapa = mapaDeFiliais(nuvem.resposta);  // a reply without entries is no error here
    // The two statements of this station's run, in the order they are opened.
    platform::firebird::Query filiais(conexao_);
    platform::firebird::Query categoria(conexao_);
    const auto saldos = erp::lerSaldosPorFilial(filiais, tipo_, inscricao_);
    const auto crediario = erp::lerCrediarioCategoria(categoria, tipo_, inscricao_);
    return documentoSaldoFilial(saldos, crediario, mapa, nuvem.resposta, nuvem.diasVencimentoMatriz, tipo_,
                                inscricao_);
  }

  void aoFalhar() noexcept {}  // the run's statements are already released

 private:
  platform::firebird::Connection& conexao_;
  const std::string& tipo_;
  const std::string& inscricao_;
  const ParteNuvem& nuvem_;
};

}  // namespace

std::string TIntegrador::GetSaldoCategoriaFinanceiraFilial(const std::string& Tipo, const std::string& Inscricao,
                                                           const std::string& Filial) {
  const ParteNuvem nuvem = [&](const core::TModelEstacao& estacao) {
    RespostaDaNuvem parte;
    parte.resposta = consultarNuvem(
        std::string(kMetodo), estacao,
        [&] { return montarFiltroCategoria(Tipo, Inscricao, Filial, estacao.FContrato, 1); },
        &cloud::TServerMethodsClient::FindDocumentCategoriaFinanceiraSaldo,
        // Every entry is a branch's figures: an absent one would drop a branch.
        documents::NullEntry::fails);
    parte.diasVencimentoMatriz = FDiasVencimentoMatriz;
    return parte;
  };
  return executarMetodo<SaldoPorFilial>(kMetodo, Tipo, Inscricao, nuvem);
}

}  // namespace korvo
