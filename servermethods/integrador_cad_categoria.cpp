// GetCadCategoriaFinanceira: the register of financial categories, all of it
// or one customer's. Reads only the ERP database.
#include "documents/categoria_financeira_root.h"
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

// The register also carries the category's short name.
documents::TCategoriaFinanceiraClass categoryOfRow(const erp::CategoriaFinanceiraRow& row) {
  auto categoria = documentCategory(row);
  categoria.FCTF_APE = row.ape;
  return categoria;
}

class CategoryRegister {
 public:
  CategoryRegister(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao)
      : query_(conexao), type_(tipo), taxNumber_(inscricao) {}

  // An empty Inscricao asks for every category; blanks are not empty.
  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao&) {
    documents::TCategoriaFinanceiraRootClass documento;
    for (const auto& row : erp::readFinancialCategories(query_, type_, taxNumber_)) {
      documento.FCategoriaFinanceira.push_back(categoryOfRow(row));
    }
    query_.close();
    return documento;
  }

 private:
  platform::firebird::Query query_;
  const std::string& type_;
  const std::string& taxNumber_;
};

}  // namespace

std::string TIntegrador::GetCadCategoriaFinanceira(const std::string& Tipo, const std::string& Inscricao) {
  return executarMetodo<CategoryRegister>("GetCadCategoriaFinanceira", Tipo, Inscricao);
}

}  // namespace korvo
