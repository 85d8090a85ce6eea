// GetCadCategoriaFinanceira: the register of financial categories, all of it
// or one customer's. Reads only the ERP database.
#include "documents/categoria_financeira_root.h"
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {
namespace {

// The register also carries the category's short name.
documents::TCategoriaFinanceiraClass categoriaDoRegistro(const erp::CategoriaFinanceiraRow& row) {
  auto categoria = categoriaDoDocumento(row);
  categoria.FCTF_APE = row.ape;
  return categoria;
}

class CadastroCategoria {
 public:
  CadastroCategoria(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao)
      : consulta_(conexao), tipo_(tipo), inscricao_(inscricao) {}

  // An empty Inscricao asks for every category; blanks are not empty.
  documents::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao&) {
    documents::TCategoriaFinanceiraRootClass documento;
    for (const auto& row : erp::readFinancialCategories(consulta_, tipo_, inscricao_)) {
      documento.FCategoriaFinanceira.push_back(categoriaDoRegistro(row));
    }
    consulta_.close();
    return documento;
  }

 private:
  platform::firebird::Query consulta_;
  const std::string& tipo_;
  const std::string& inscricao_;
};

}  // namespace

std::string TIntegrador::GetCadCategoriaFinanceira(const std::string& Tipo, const std::string& Inscricao) {
  return executarMetodo<CadastroCategoria>("GetCadCategoriaFinanceira", Tipo, Inscricao);
}

}  // namespace korvo
