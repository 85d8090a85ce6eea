// What /metrics and /health answer, built from figures set by hand; the
// metrics page is read back by the official Prometheus client's parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "service/health_report.h"
#include "service/metrics_page.h"
#include "tests/support/prometheus_parser.h"

namespace korvo::service {
namespace {

using namespace std::chrono_literals;
using korvo::testing::parseWithPrometheusClient;
using korvo::testing::sampleValue;

// An unknown name throws, so that a renamed method fails the test instead of counting under some
// other index.
std::size_t methodIndex(std::string_view name) {
  for (std::size_t i = 0; i < kIntegradorMethodNames.size(); ++i) {
    if (kIntegradorMethodNames[i] == name) return i;
  }
  throw std::logic_error("no such method");
}

TEST(MetricsPage, AStockPrometheusParserReadsEverySeriesWithItsValue) {
  CallFigures calls;
  const auto saldo = methodIndex("GetSaldoCrediarioCliente");
  calls.recordCall(saldo, CallOutcome::answered, 30ms);
  calls.recordCall(saldo, CallOutcome::answered, 3s);
  calls.recordCall(saldo, CallOutcome::emptyAfterError, 1ms);
  calls.recordCall(methodIndex("korvo"), CallOutcome::refused, 1us);
  calls.recordCloudCall(40ms, std::nullopt);
  calls.recordCloudCall(15s, CloudFailure::timedOut);
  platform::firebird::ErpFigures erp;
  erp.operations.observe(2ms);
  erp.timedOut.add();
  platform::datasnap::Server::Figures transports;
  transports.httpConnections = 3;
  transports.tcpConnectionsRefused = 2;
  transports.httpConnectionsEvicted = 5;
  transports.calls = {8, 1, 0, 17};
  transports.logins = {.refusedCredentials = 7,
                       .refusedInPenalty = 990,
                       .penaltiesStarted = 1,
                       .sourcesNotTracked = 0,
                       .reportsWithheld = 980,
                       .sourcesTracked = 3,
                       .sourcesInPenalty = 1};

  const auto page = metricsPage(
      {.calls = calls,
       .erp = erp,
       .transports = transports,
       .logLinesWritten = 12,
       .logLinesFailed = 1,
       .journalEntriesDropped = 4,
       .cloudConnections =
           cloud::CloudLinkPool::Figures{.open = 5, .idle = 3, .made = 5, .reused = 400, .connections = 7, .resent = 1},
       .residentMemoryBytes = 1 << 20,
       .openFileDescriptors = 9,
       .startTimeSeconds = 1.8e9,
       .version = "20.008.01",
       .revision = "17027"});
  const auto parse = parseWithPrometheusClient(page);
  if (!parse.available) GTEST_SKIP() << "python3 with prometheus_client is not installed (python3-prometheus-client)";
  ASSERT_TRUE(parse.parsed) << parse.errors << "\n" << page;
  const auto& families = parse.families;

  // One series per method and outcome, whether called or not.
  for (const auto method : kIntegradorMethodNames) {
    for (const auto outcome : kCallOutcomeNames) {
      EXPECT_TRUE(sampleValue(families, "davudizevurazidiz_calls_total",
                              {{"method", std::string(method)}, {"outcome", std::string(outcome)}}))
          << method << " " << outcome;
    }
  }
  const nlohmann::json answeredSaldo = {{"method", "GetSaldoCrediarioCliente"}, {"outcome", "answered"}};
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_calls_total", answeredSaldo), 2.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_calls_total",
                        {{"method", "GetSaldoCrediarioCliente"}, {"outcome", "empty_after_error"}}),
            1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_calls_total", {{"method", "korvo"}, {"outcome", "refused"}}), 1.0);
  EXPECT_EQ(
      sampleValue(families, "davudizevurazidiz_call_duration_seconds_count", {{"method", "GetSaldoCrediarioCliente"}}),
      3.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_call_duration_seconds_bucket",
                        {{"method", "GetSaldoCrediarioCliente"}, {"le", "0.05"}}),
            2.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_call_duration_seconds_bucket",
                        {{"method", "GetSaldoCrediarioCliente"}, {"le", "+Inf"}}),
            3.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_failures_total", {{"kind", "timeout"}}), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_failures_total", {{"kind", "refused"}}), 0.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_call_duration_seconds_count"), 2.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_connections", {{"state", "in_use"}}), 2.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_connections", {{"state", "idle"}}), 3.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_connects_total"), 7.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_connection_reuses_total"), 400.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_cloud_requests_resent_total"), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_erp_statement_duration_seconds_count"), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_erp_statements_timed_out_total"), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_connections_open", {{"transport", "http"}}), 3.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_connections_refused_total", {{"transport", "tcp"}}), 2.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_connections_evicted_total", {{"transport", "http"}}), 5.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_logins_refused_total", {{"reason", "credentials"}}), 7.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_logins_refused_total", {{"reason", "penalty"}}), 990.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_login_penalties_total"), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_login_addresses", {{"state", "penalty"}}), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_login_reports_withheld_total"), 980.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_calls_busy"), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_call_threads"), 8.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_log_lines_total", {{"result", "failed"}}), 1.0);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_journal_entries_dropped_total"), 4.0);
  EXPECT_EQ(sampleValue(families, "process_resident_memory_bytes"), 1048576.0);
  EXPECT_EQ(sampleValue(families, "process_start_time_seconds"), 1.8e9);
  EXPECT_EQ(sampleValue(families, "davudizevurazidiz_build_info", {{"version", "20.008.01"}, {"revision", "17027"}}),
            1.0);
}

TEST(HealthReport, UnavailableForEachReasonAndOkOtherwise) {
  platform::metrics::Reachability fine;
  fine.succeeded();
  platform::metrics::Reachability failing;
  failing.failed();
  // Neither succeeded nor failed is called on this one. The cases below take it as healthy, so a
  // service that has just started is not reported as unavailable.
  platform::metrics::Reachability untried;
  struct Case {
    const char* what;
    bool stopping;
    platform::datasnap::CallPoolFigures calls;
    // References, so the three objects above have to outlive the cases.
    const platform::metrics::Reachability& erp;
    const platform::metrics::Reachability& cloud;
    unsigned status;
    std::vector<std::string> reasons;
  };
  // The figures are threads, busy, waiting, finished and the time without a call ending. With the
  // limit of 20s passed below, 19s is still healthy even with 200 calls waiting, while exactly 20s
  // with 2 waiting is stuck: the limit is inclusive and the length of the queue does not decide.
  // All threads being busy is no reason by itself. When both ERP and cloud are down, both are
  // listed, the ERP first.
  const std::vector<Case> cases = {
      {"all well", false, {4, 1, 0, 9}, fine, fine, 200, {}},
      {"nothing tried yet", false, {4, 0, 0, 0}, untried, untried, 200, {}},
      {"every thread busy, none waiting", false, {4, 4, 0, 9}, fine, fine, 200, {}},
      {"busy with calls waiting, but calls end", false, {4, 4, 200, 9, 19s}, fine, fine, 200, {}},
      {"stopping", true, {4, 0, 0, 9}, fine, fine, 503, {"stopping"}},
      {"no call ended for the watchdog's time", false, {4, 4, 2, 9, 20s}, fine, fine, 503, {"calls stuck"}},
      {"ERP down", false, {4, 0, 0, 9}, failing, fine, 503, {"ERP unreachable"}},
      {"cloud down", false, {4, 0, 0, 9}, fine, failing, 503, {"cloud unreachable"}},
      {"both down", false, {4, 0, 0, 9}, failing, failing, 503, {"ERP unreachable", "cloud unreachable"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = healthReport({c.stopping, c.calls, c.erp, c.cloud, 20s});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.contentType, "application/json");
    // Looked for in the raw text, as parsing loses the order of the keys.
    EXPECT_EQ(answer.body.rfind(R"({"status":")", 0), 0u) << "the verdict first, for a human reading it";
    const auto body = nlohmann::json::parse(answer.body);
    EXPECT_EQ(body["status"], c.status == 200 ? "ok" : "unavailable");
    // A healthy case has to give an empty array here; a missing key would read as null and not
    // compare equal.
    EXPECT_EQ(body["reasons"], nlohmann::json(c.reasons));
    EXPECT_EQ(body["calls"]["threads"], c.calls.threads);
    EXPECT_EQ(body["calls"]["finished"], c.calls.finished);
  }
  // One side failed and the other untried, to see that they read differently: down with a time,
  // unknown with null.
  const auto body = nlohmann::json::parse(healthReport({false, {4, 0, 0, 0}, failing, untried, 20s}).body);
  EXPECT_EQ(body["erp"]["state"], "down");
  EXPECT_TRUE(body["erp"]["lastErrorTime"].is_string());
  EXPECT_EQ(body["erp"]["lastErrorTime"].get<std::string>().size(), 20u) << "yyyy-mm-ddThh:mm:ssZ";
  EXPECT_EQ(body["cloud"]["state"], "unknown");
  EXPECT_TRUE(body["cloud"]["lastErrorTime"].is_null());
}

}  // namespace
}  // namespace korvo::service
