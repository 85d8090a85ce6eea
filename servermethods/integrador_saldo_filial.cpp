// GetSaldoCategoriaFinanceiraFilial: the category balance broken down by
// branch, with the customer's instalment-credit figures. The cloud answers
// one entry per branch; those are merged branch by branch with this store's
// ERP totals, and the branches only the cloud knows follow.
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

constexpr std::string_view kMethod = "GetSaldoCategoriaFinanceiraFilial";

// TIntegrador::montarSQLSaldoFilial: the statement of one kind.
using BuildSql = std::string (*)(int kind, const std::string& Tipo, const std::string& Inscricao);

class BranchBalance {
 public:
  BranchBalance(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                const CloudCategoryPart& cloudPart, BuildSql sql)
      : connection_(conexao), type_(tipo), taxNumber_(inscricao), cloudPart_(cloudPart), sql_(sql) {}

  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& station) {
    const auto cloudPart = cloudPart_(station);
    const auto amounts = branchAmountsOf(cloudPart.reply);  // a reply without entries is no error here
    // The two statements of this station's run, in the order they are opened.
    platform::firebird::Query filiais(connection_);
    platform::firebird::Query categoria(connection_);
    const auto balances = erp::readBranchBalances(filiais, sql_(0, type_, taxNumber_));
    const auto credit = erp::readCategoryCredit(categoria, sql_(1, type_, taxNumber_));
    return branchBalanceDocument(balances, credit, amounts, cloudPart.reply, cloudPart.diasVencimentoMatriz, type_,
                                 taxNumber_);
  }

 private:
  platform::firebird::Connection& connection_;
  const std::string& type_;
  const std::string& taxNumber_;
  const CloudCategoryPart& cloudPart_;
  BuildSql sql_;
};

}  // namespace

std::string TIntegrador::GetSaldoCategoriaFinanceiraFilial(const std::string& Tipo, const std::string& Inscricao,
                                                           const std::string& Filial) {
  const CloudCategoryPart cloudPart = [&](const core::TModelEstacao& station) {
    // Every entry is a branch's figures: an absent one would drop a branch.
    return cloudCategoryBalance(kMethod, station, Tipo, Inscricao, Filial, 1, documents::NullEntry::fails);
  };
  return executarMetodo<BranchBalance>(kMethod, Tipo, Inscricao, cloudPart, &TIntegrador::montarSQLSaldoFilial);
}

}  // namespace korvo
