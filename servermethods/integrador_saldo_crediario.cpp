// GetSaldoCrediarioCliente: a customer's open receivables over the whole
// chain, this store's ERP balance plus the cloud's for the other branches.
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

constexpr std::string_view kMetodo = "GetSaldoCrediarioCliente";

// Asks the cloud for one station, given the active branches to name in the
// filter.
using NuvemDoCrediario = std::function<documents::TCategoriaFinSaldoRootClass(const core::TModelEstacao&,
                                                                              const std::vector<erp::FilialCaixaRow>&)>;

class SaldoCrediario {
 public:
  SaldoCrediario(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                 const NuvemDoCrediario& nuvem)
      : cliente_(conexao), filiais_(conexao), tipo_(tipo), inscricao_(inscricao), nuvem_(nuvem) {}

  // The customer's local balance is read first and the branches next, both
  // before the cloud is reached.
  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& estacao) {
    const auto receberLocal = erp::readCustomerReceivables(cliente_, tipo_, inscricao_);
    auto filiais = erp::readActiveBranches(filiais_);
    filiais_.close();
    const auto nuvem = nuvem_(estacao, filiais);
    return documentoSaldoCrediario(receberLocal, nuvem, tipo_, inscricao_);
  }

 private:
  platform::firebird::Query cliente_;
  platform::firebird::Query filiais_;
  const std::string& tipo_;
  const std::string& inscricao_;
  const NuvemDoCrediario& nuvem_;
};

}  // namespace

// `Filial` is part of the published signature and not used: every value gives
// the same answer, and the filter names no branch of its own.
std::string TIntegrador::GetSaldoCrediarioCliente(const std::string& Tipo, const std::string& Inscricao,
                                                  const std::string& /*Filial*/) {
  const NuvemDoCrediario nuvem = [&](const core::TModelEstacao& estacao,
                                     const std::vector<erp::FilialCaixaRow>& filiais) {
    auto nuvemAberta = abrirNuvem(std::string(kMetodo), estacao);
    const auto filtro = filtroCrediario(filiais, estacao.FContrato, Tipo, Inscricao);
    // Only the first entry counts.
    return nuvemAberta.perguntar(&cloud::TServerMethodsClient::FindDocumentSaldoCrediarioCliente, filtro,
                                 documents::NullEntry::endsTheEntries);
  };
  return executarMetodo<SaldoCrediario>(kMetodo, Tipo, Inscricao, nuvem);
}

}  // namespace korvo
