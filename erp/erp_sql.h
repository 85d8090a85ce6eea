#pragma once

// The ERP statements of the integration methods, character for character as
// they are sent: the original service's texts, except the branch filter and
// the balance by branch, rewritten to read the customer's documents once with
// the same rows (see erp_sql.cpp). Caller values enter only through
// sqlLiteral; the receivable updates bind theirs. erp_reads.h runs them; the
// schema test checks every one against the test schema and the benchmarks
// time them.

#include <string>
#include <string_view>
#include <vector>

namespace korvo::erp {

std::string branchFilterSql(std::string_view tipo, std::string_view inscricao);
std::string categoryBalanceSql(std::string_view tipo, std::string_view inscricao);
std::string branchBalanceSql(std::string_view tipo, std::string_view inscricao);
std::string categoryCreditSql(std::string_view tipo, std::string_view inscricao);
std::string customerReceivablesSql(std::string_view tipo, std::string_view inscricao);
std::string activeBranchesSql();
std::string allCategoriesSql();
std::string customerCategorySql(std::string_view tipo, std::string_view inscricao);
std::string returnedChequesSql(std::string_view tipo, std::string_view inscricao);
// Bound parameters: REC_GUID, REC_EMP, REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR.
std::string receivableGuidUpdateSql();
// Bound parameters: REC_EMP, REC_GUID.
std::string receivableGuidRemoveSql();

struct NamedSql {
  std::string name;
  std::string text;
};
// Every statement above, for one customer.
std::vector<NamedSql> everyErpStatement(std::string_view tipo, std::string_view inscricao);

}  // namespace korvo::erp
