// GetChequeDevolvidoCliente: how many of a customer's cheques there are and
// how many came back. Reads only the ERP database.
#include "documents/cheque_devolvido_result.h"
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"

namespace korvo {
namespace {

class ReturnedCheques {
 public:
  ReturnedCheques(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao)
      : query_(conexao), type_(tipo), taxNumber_(inscricao) {}

  documents::TChequeDevolvidoClass answer(const core::TModelEstacao&) {
    const auto cheques = erp::readReturnedCheques(query_, type_, taxNumber_);
    documents::TChequeDevolvidoClass documento;
    documento.FTipo = type_;
    documento.FInscricao = taxNumber_;
    documento.FTotalCheques = static_cast<std::int32_t>(cheques.total);
    documento.FChequesDevolvidos = static_cast<std::int32_t>(cheques.devolvidos);
    return documento;  // "erro" stays empty, also on failure
  }

 private:
  platform::firebird::Query query_;
  const std::string& type_;
  const std::string& taxNumber_;
};

}  // namespace

std::string TIntegrador::GetChequeDevolvidoCliente(const std::string& Tipo, const std::string& Inscricao) {
  return executarMetodo<ReturnedCheques>("GetChequeDevolvidoCliente", Tipo, Inscricao);
}

}  // namespace korvo
