// GetSaldoCategoriaFinanceira: a customer's financial category and whole
// exposure (receivables, cheques, consigned goods, days overdue): this
// store's ERP figures plus the totals the cloud holds for the other branches.
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

constexpr std::string_view kMethod = "GetSaldoCategoriaFinanceira";

class CategoryBalance {
 public:
  CategoryBalance(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                  const CloudCategoryPart& cloudPart)
      : query_(conexao), type_(tipo), taxNumber_(inscricao), cloudPart_(cloudPart) {}

  // The cloud first: a reply without an entry fails the run before the ERP
  // is asked.
  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& station) {
    const auto cloudPart = cloudPart_(station);
    firstCloudEntry(cloudPart.reply);
    const auto local = erp::readCategoryBalance(query_, type_, taxNumber_);
    return categoryBalanceDocument(local, cloudPart.reply, cloudPart.diasVencimentoMatriz, type_, taxNumber_);
  }

 private:
  platform::firebird::Query query_;
  const std::string& type_;
  const std::string& taxNumber_;
  const CloudCategoryPart& cloudPart_;
};

}  // namespace

std::string TIntegrador::GetSaldoCategoriaFinanceira(const std::string& Tipo, const std::string& Inscricao,
                                                     const std::string& Filial) {
  const CloudCategoryPart cloudPart = [&](const core::TModelEstacao& station) {
    // Only the first entry counts.
    return cloudCategoryBalance(kMethod, station, Tipo, Inscricao, Filial, 0, documents::NullEntry::endsTheEntries);
  };
  return executarMetodo<CategoryBalance>(kMethod, Tipo, Inscricao, cloudPart);
}

}  // namespace korvo
