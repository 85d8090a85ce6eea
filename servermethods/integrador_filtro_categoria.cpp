// The ERP side of the balance methods that the cloud part needs: the filter
// of branches sent to the cloud, and the two statements of the balance by
// branch.
#include "erp/erp_reads.h"
#include "erp/erp_sql.h"
#include "platform/error.h"
#include "platform/firebird/query.h"
#include "servermethods/integrador.h"
#include "servermethods/saldo_documentos.h"

namespace korvo {

CategoryFilter TIntegrador::montarFiltroCategoria(const std::string& Tipo, const std::string& Inscricao,
                                                  const std::string& Filial, const std::string& Contrato,
                                                  std::int32_t RetornoLista) {
  platform::firebird::Query query(Conexao);
  const auto filiais = erp::readFilterBranches(query, Tipo, Inscricao);
  FDiasVencimentoMatriz = 0;
  auto filter = montarFiltro(filiais, Tipo, Inscricao, Filial, Contrato, RetornoLista);
  FDiasVencimentoMatriz = filter.diasVencimentoMatriz;
  return filter;
}

std::string TIntegrador::montarSQLSaldoFilial(int kind, const std::string& Tipo, const std::string& Inscricao) {
  switch (kind) {
    case 0:
      return erp::branchBalanceSql(Tipo, Inscricao);
    case 1:
      return erp::categoryCreditSql(Tipo, Inscricao);
    default:
      throw Error("montarSQLSaldoFilial: unknown kind " + std::to_string(kind));
  }
}

}  // namespace korvo
