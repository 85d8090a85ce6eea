#pragma once

// The store the ERP benchmarks measure: the one KORVO_BENCH_ERP_DATABASE names
// (a database generated beforehand, e.g. by erp_demo_generate), or else a
// scratch store generated at KORVO_BENCH_ERP_SCALE (default 0.05) and dropped
// at the end.

#include <cstdlib>
#include <optional>

#include "platform/error.h"
#include "platform/firebird/connection.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"

namespace korvo::bench {

struct DemoStore {
  erp_testing::TestServer server = erp_testing::testServer();
  std::optional<erp_testing::ErpDatabase> scratch;
  platform::firebird::ConnectionOptions options;

  DemoStore() {
    if (auto problem = erp_testing::serverUnavailable(server)) throw Error(*problem);
    options = server.options;
    if (const char* existing = std::getenv("KORVO_BENCH_ERP_DATABASE")) {
      options.database = existing;
      return;
    }
    const char* scale = std::getenv("KORVO_BENCH_ERP_SCALE");
    scratch.emplace(server);
    options = scratch->options();
    platform::firebird::Connection connection(options);
    erp_testing::DemoOptions demo;
    demo.scale = erp_testing::DemoScale{}.scaledBy(scale ? std::atof(scale) : 0.05);
    demo.today = erp_testing::daysFromToday(0);
    erp_testing::generateDemoData(connection, demo);
  }
};

}  // namespace korvo::bench
