#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvo::erp_testing {

// The ERP schema (erp_schema.sql), built into the program.
std::string_view erpSchemaSql();
// Its statements, comments dropped, without the closing semicolons.
std::vector<std::string> erpSchemaStatements();

}  // namespace korvo::erp_testing
