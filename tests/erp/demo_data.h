#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/firebird/connection.h"

namespace korvo::erp_testing {

// How many rows the demo ERP database gets.
struct DemoScale {
  int branches = 20;
  int categories = 36;
  std::int64_t customers = 100'000;
  std::int64_t receivables = 1'000'000;
  std::int64_t cheques = 200'000;
  std::int64_t consignments = 50'000;

  // The people, receivables, cheques and consignment rows multiplied by
  // `factor` (at least one each); branches and categories stay.
  DemoScale scaledBy(double factor) const;
};

struct DemoOptions {
  std::uint64_t seed = 1;
  DemoScale scale;
  // Dates are laid out around this day (due dates before and after it), so
  // that overdue figures look like a store's; the same seed and day give the
  // same rows.
  DateTime today;
  // Told each table as it starts, with its row count.
  std::function<void(std::string_view table, std::int64_t rows)> progress;
};

// Fills an ERP database that has the schema and no rows. Deterministic: the
// rows depend on nothing but the options. Customer 1 always has receivables,
// cheques and consignment.
void generateDemoData(platform::firebird::Connection& connection, const DemoOptions& options);

struct DemoCustomer {
  std::string tipo;
  std::string inscricao;
  std::string nome;
};
// A customer of a filled database, read back by code (1 to customers).
DemoCustomer demoCustomer(platform::firebird::Connection& connection, std::int64_t code);

}  // namespace korvo::erp_testing
