// GetChequeDevolvidoCliente: how many of a customer's cheques there are and
// how many came back. Reads only the ERP database.
#include "documents/cheque_devolvido_result.h"
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"

namespace korvo {
namespace {

class ChequesDevolvidos {
 public:
  ChequesDevolvidos(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao)
      : consulta_(conexao), tipo_(tipo), inscricao_(inscricao) {}

  documents::TChequeDevolvidoClass answer(const core::TModelEstacao&) {
    const auto cheques = erp::readReturnedCheques(consulta_, tipo_, inscricao_);
    documents::TChequeDevolvidoClass documento;
    documento.FTipo = tipo_;
    documento.FInscricao = inscricao_;
    documento.FTotalCheques = static_cast<std::int32_t>(cheques.total);
    documento.FChequesDevolvidos = static_cast<std::int32_t>(cheques.devolvidos);
    return documento;  // "erro" stays empty, also on failure
  }

 private:
  platform::firebird::Query consulta_;
  const std::string& tipo_;
  const std::string& inscricao_;
};

}  // namespace

std::string TIntegrador::GetChequeDevolvidoCliente(const std::string& Tipo, const std::string& Inscricao) {
  return executarMetodo<ChequesDevolvidos>("GetChequeDevolvidoCliente", Tipo, Inscricao);
}

}  // namespace korvo
