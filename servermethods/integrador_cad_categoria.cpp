// GetCadCategoriaFinanceira: the register of financial categories, all of it
// or one customer's. Reads only the ERP database.
#include "cloud/categoria_financeira_root.h"
#include "erp/erp_reads.h"
#include "servermethods/integrador_frame.h"

namespace korvo {
namespace {

cloud::TCategoriaFinanceiraClass categoriaDoDocumento(const erp::CategoriaFinanceiraRow& row) {
  cloud::TCategoriaFinanceiraClass categoria;
  categoria.FCTF_COD = static_cast<std::int32_t>(row.cod);
  categoria.FCTF_APE = row.ape;
  categoria.FCTF_NOM = row.nom;
  categoria.FCTF_CKL = row.ckl;
  categoria.FCTF_LIM = row.lim;
  categoria.FCTF_CKD = row.ckd;
  categoria.FCTF_DIA = static_cast<std::int32_t>(row.dia);
  categoria.FCTF_PAD = row.pad;
  categoria.FCTF_BCS = row.bcs;
  categoria.FCTF_LCR = row.lcr;
  categoria.FCTF_LCC = row.lcc;
  categoria.FCTF_LCVC = row.lcvc;
  return categoria;
}

class CadastroCategoria {
 public:
  CadastroCategoria(platform::firebird::Connection& conexao, const std::string& tipo, const std::string& inscricao)
      : consulta_(conexao), tipo_(tipo), inscricao_(inscricao) {}

  // An empty Inscricao asks for every category; blanks are not empty.
  cloud::TCategoriaFinanceiraRootClass answer(const core::TModelEstacao&) {
    cloud::TCategoriaFinanceiraRootClass documento;
    for (const auto& row : erp::lerCategoriasFinanceiras(consulta_, tipo_, inscricao_)) {
      documento.FCategoriaFinanceira.push_back(categoriaDoDocumento(row));
    }
    consulta_.close();
    return documento;
  }

  void aoFalhar() noexcept { consulta_.close(); }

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
