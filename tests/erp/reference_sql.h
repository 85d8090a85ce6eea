#pragma once

// The reference texts of the ERP statements (see reference_sql.cpp), with the
// same names and arguments as erp/erp_sql.h.

#include <string>
#include <string_view>
#include <vector>

#include "erp/erp_sql.h"

namespace korvo::erp_testing::reference {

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

// Every statement above, for one customer, named as the product names its own.
std::vector<erp::NamedSql> everyErpStatement(std::string_view tipo, std::string_view inscricao);

}  // namespace korvo::erp_testing::reference
