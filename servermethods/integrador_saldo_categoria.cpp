// GetSaldoCategoriaFinanceira: a customer's financial category and whole
// exposure (receivables, cheques, consigned goods, days overdue): this
// store's ERP figures plus the totals the cloud holds for the other branches.
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

constexpr std::string_view kMetodo = "GetSaldoCategoriaFinanceira";

class SaldoCategoria {
 public:
  SaldoCategoria(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                 const CloudCategoryPart& nuvem)
      : consulta_(conexao), tipo_(tipo), inscricao_(inscricao), nuvem_(nuvem) {}

  // The cloud first: a reply without an entry fails the run before the ERP
  // is asked.
  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& estacao) {
    const auto nuvem = nuvem_(estacao);
    primeiraEntradaDaNuvem(nuvem.reply);
    const auto local = erp::readCategoryBalance(consulta_, tipo_, inscricao_);
    return documentoSaldoCategoria(local, nuvem.reply, nuvem.diasVencimentoMatriz, tipo_, inscricao_);
  }

 private:
  platform::firebird::Query consulta_;
  const std::string& tipo_;
  const std::string& inscricao_;
  const CloudCategoryPart& nuvem_;
};

}  // namespace

std::string TIntegrador::GetSaldoCategoriaFinanceira(const std::string& Tipo, const std::string& Inscricao,
                                                     const std::string& Filial) {
  const CloudCategoryPart nuvem = [&](const core::TModelEstacao& estacao) {
    // Only the first entry counts.
    return cloudCategoryBalance(kMetodo, estacao, Tipo, Inscricao, Filial, 0, documents::NullEntry::endsTheEntries);
  };
  return executarMetodo<SaldoCategoria>(kMetodo, Tipo, Inscricao, nuvem);
}

}  // namespace korvo
