/*
 * Cuts the schema text into single statements line by line: blank lines and lines starting with --
 * are skipped, and a semicolon at a line's end closes the statement gathered so far.
 */
#include "tests/erp/erp_schema.h"

namespace korvo::erp_testing {

std::vector<std::string> erpSchemaStatements() {
  std::vector<std::string> statements;
  std::string current;
  auto text = erpSchemaSql();
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    auto last = line.find_last_not_of(" \t\r");
    line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
    if (line.empty() || line.starts_with("--")) continue;
    if (line.ends_with(';')) {
      current.append(line.substr(0, line.size() - 1));
      statements.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before the next statement.
      current.clear();
    } else {
      current.append(line).append("\n");
    }
  }
  return statements;
}

}  // namespace korvo::erp_testing
