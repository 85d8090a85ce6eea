// Each ERP statement that reads (erp/erp_sql.cpp) against its reference text
// (tests/erp/reference_sql.cpp), on the same attachment, taking turns round by
// round: the busiest customer (1) and an ordinary one per round.
//
// The database: KORVO_BENCH_ERP_DATABASE names one already filled by
// erp_demo_generate (host/port:path; the full-scale store for published
// figures); otherwise a scratch database is filled at KORVO_BENCH_ERP_SCALE
// (default 0.05 of the full set) and dropped at the end.
//
//   firebird_statement_bench [--rounds N]   (default 21)
//
// Prints, from the medians over the rounds of the wall-clock time of one
// round (both customers):
//   RESULT statement-vs-reference:<statement> <ours / reference>
// and, for information, each form's median and its page fetches per round
// (from MON$IO_STATS of this attachment).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/firebird/demo_store.h"
#include "bench/results/results.h"
#include "erp/erp_sql.h"
#include "platform/error.h"
#include "platform/firebird/query.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/reference_sql.h"
#include "tests/erp/test_server.h"

namespace {

using korvo::platform::firebird::Connection;
using korvo::platform::firebird::ConnectionOptions;
using korvo::platform::firebird::Query;

using Store = korvo::bench::DemoStore;

// Page fetches of this attachment so far; each call is its own transaction,
// so the monitoring snapshot is fresh.
std::int64_t pageFetches(Connection& connection) {
  Query query(connection);
  query.setSql(
      "select MON$PAGE_FETCHES as N from MON$IO_STATS io join MON$ATTACHMENTS a on a.MON$STAT_ID = io.MON$STAT_ID "
      "where a.MON$ATTACHMENT_ID = current_connection");
  query.open();
  return query.field("N").asInteger();
}

struct Form {
  std::vector<std::string> texts;  // one per customer
  std::vector<double> seconds;     // one per round
  std::int64_t fetches = 0;        // per round, from the first round
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// "branch filter" -> "branch-filter"
std::string figureName(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

int rounds(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--rounds") return std::max(1, std::atoi(argv[i + 1]));
  }
  return 21;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Store store;
    Connection connection(store.options);
    connection.open();
    Query size(connection);
    size.setSql("select count(*) as N from COLABORADOR");
    size.open();
    std::vector<korvo::erp_testing::DemoCustomer> customers{
        korvo::erp_testing::demoCustomer(connection, 1),
        korvo::erp_testing::demoCustomer(connection, std::max<std::int64_t>(1, size.field("N").asInteger() / 2))};

    struct Pair {
      std::string name;
      Form ours;
      Form reference;
    };
    std::vector<Pair> pairs;
    for (const auto& customer : customers) {
      auto ours = korvo::erp::everyErpStatement(customer.tipo, customer.inscricao);
      auto reference = korvo::erp_testing::reference::everyErpStatement(customer.tipo, customer.inscricao);
      for (std::size_t i = 0, kept = 0; i < ours.size(); ++i) {
        if (ours[i].text.starts_with("update ")) continue;  // writes are not timed here
        if (pairs.size() <= kept) pairs.push_back({ours[i].name, {}, {}});
        pairs[kept].ours.texts.push_back(ours[i].text);
        pairs[kept].reference.texts.push_back(reference[i].text);
        ++kept;
      }
    }

    auto runRound = [&](Form& form, bool countFetches) {
      auto before = countFetches ? pageFetches(connection) : 0;
      auto start = std::chrono::steady_clock::now();
      for (const auto& text : form.texts) {
        // As a method does it: a statement made, given its text, opened.
        Query query(connection);
        query.setSql(text);
        query.open();
      }
      form.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      // The fetch count's own query adds a few fetches to both forms alike.
      if (countFetches) form.fetches = pageFetches(connection) - before;
    };

    auto total = rounds(argc, argv);
    // One statement's rounds follow one another, so that neither form runs
    // right after another statement's heavy one more often than the other
    // form; within a statement the forms take turns going first. Round 0
    // warms the cache and counts fetches; it is not timed.
    for (auto& pair : pairs) {
      for (int round = 0; round <= total; ++round) {
        bool oursFirst = round % 2 == 0;
        runRound(oursFirst ? pair.ours : pair.reference, round == 0);
        runRound(oursFirst ? pair.reference : pair.ours, round == 0);
        if (round == 0) {
          pair.ours.seconds.clear();
          pair.reference.seconds.clear();
        }
      }
    }

    for (const auto& pair : pairs) {
      auto ours = median(pair.ours.seconds);
      auto reference = median(pair.reference.seconds);
      std::printf("%-22s ours %9.3f ms %9lld fetches   reference %9.3f ms %9lld fetches\n", pair.name.c_str(),
                  ours * 1e3, static_cast<long long>(pair.ours.fetches), reference * 1e3,
                  static_cast<long long>(pair.reference.fetches));
    }
    for (const auto& pair : pairs) {
      korvo::bench::printResult("statement-vs-reference:" + figureName(pair.name),
                                median(pair.ours.seconds) / median(pair.reference.seconds));
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "erp_statement_bench: %s\n", error.what());
    return 1;
  }
}
