// GetSaldoCrediarioCliente: a customer's open receivables over the whole
// chain, this store's ERP balance plus the cloud's for the other branches.
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

constexpr std::string_view kMethod = "GetSaldoCrediarioCliente";

// Asks the cloud for one station, given the active branches to name in the
// filter.
using CreditCloud = std::function<documents::TCategoriaFinSaldoRootClass(const core::TModelEstacao&,
                                                                         const std::vector<erp::FilialCaixaRow>&)>;

class CreditBalance {
 public:
  CreditBalance(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao,
                const CreditCloud& cloudPart)
      : customer_(conexao), branches_(conexao), type_(tipo), taxNumber_(inscricao), cloudPart_(cloudPart) {}

  // The customer's local balance is read first and the branches next, both
  // before the cloud is reached.
  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao& station) {
    const auto localReceivable = erp::readCustomerReceivables(customer_, type_, taxNumber_);
    auto filiais = erp::readActiveBranches(branches_);
    branches_.close();
    const auto cloudPart = cloudPart_(station, filiais);
    return creditBalanceDocument(localReceivable, cloudPart, type_, taxNumber_);
  }

 private:
  platform::firebird::Query customer_;
  platform::firebird::Query branches_;
  const std::string& type_;
  const std::string& taxNumber_;
  const CreditCloud& cloudPart_;
};

}  // namespace

// `Filial` is part of the published signature and not used: every value gives
// the same answer, and the filter names no branch of its own.
std::string TIntegrador::GetSaldoCrediarioCliente(const std::string& Tipo, const std::string& Inscricao,
                                                  const std::string& /*Filial*/) {
  const CreditCloud askCloud = [&](const core::TModelEstacao& station,
                                   const std::vector<erp::FilialCaixaRow>& filiais) {
    auto cloudPart = abrirNuvem(std::string(kMethod), station);
    const auto filter = instalmentFilter(filiais, station.FContrato, Tipo, Inscricao);
    // Only the first entry counts.
    return cloudPart.perguntar(&cloud::TServerMethodsClient::FindDocumentSaldoCrediarioCliente, filter,
                               documents::NullEntry::endsTheEntries);
  };
  return executarMetodo<CreditBalance>(kMethod, Tipo, Inscricao, askCloud);
}

}  // namespace korvo
