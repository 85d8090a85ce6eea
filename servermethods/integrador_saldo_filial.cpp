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

// TIntegrador::montarSQLSaldoFilial: the statement of one kind.
using MontarSQL = std::string (*)(int kind, const std::string& Tipo, const std::string& Inscricao);

class SaldoPorFilial {
 public:
  SaldoPorFilial(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                 const CloudCategoryPart& nuvem, MontarSQL sql)
      : conexao_(conexao), tipo_(tipo), inscricao_(inscricao), nuvem_(nuvem), sql_(sql) {}

  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& estacao) {
    const auto nuvem = nuvem_(estacao);
    const auto mapa = mapaDeFiliais(nuvem.reply);  // a reply without entries is no error here
    // The two statements of this station's run, in the order they are opened.
    platform::firebird::Query filiais(conexao_);
    platform::firebird::Query categoria(conexao_);
    const auto saldos = erp::readBranchBalances(filiais, sql_(0, tipo_, inscricao_));
    const auto crediario = erp::readCategoryCredit(categoria, sql_(1, tipo_, inscricao_));
    return documentoSaldoFilial(saldos, crediario, mapa, nuvem.reply, nuvem.diasVencimentoMatriz, tipo_, inscricao_);
  }

 private:
  platform::firebird::Connection& conexao_;
  const std::string& tipo_;
  const std::string& inscricao_;
  const CloudCategoryPart& nuvem_;
  MontarSQL sql_;
};

}  // namespace

std::string TIntegrador::GetSaldoCategoriaFinanceiraFilial(const std::string& Tipo, const std::string& Inscricao,
                                                           const std::string& Filial) {
  const CloudCategoryPart nuvem = [&](const core::TModelEstacao& estacao) {
    // Every entry is a branch's figures: an absent one would drop a branch.
    return cloudCategoryBalance(kMetodo, estacao, Tipo, Inscricao, Filial, 1, documents::NullEntry::fails);
  };
  return executarMetodo<SaldoPorFilial>(kMetodo, Tipo, Inscricao, nuvem, &TIntegrador::montarSQLSaldoFilial);
}

}  // namespace korvo
