#include "service/metrics_page.h"

#include "platform/metrics/text_exposition.h"

namespace korvo::service {
namespace {

using platform::metrics::Label;
using platform::metrics::TextExposition;

void callFigures(TextExposition& page, const CallFigures& calls) {
  page.family("davudizevurazidiz_calls_total", "counter", "Remote method calls by method and outcome.");
  for (std::size_t method = 0; method < kIntegradorMethodNames.size(); ++method) {
    for (std::size_t outcome = 0; outcome < kCallOutcomeNames.size(); ++outcome) {
      page.sample("davudizevurazidiz_calls_total", calls.calls(method, static_cast<CallOutcome>(outcome)),
                  {{"method", kIntegradorMethodNames[method]}, {"outcome", kCallOutcomeNames[outcome]}});
    }
  }
  page.family("davudizevurazidiz_call_duration_seconds", "histogram",
              "Time a remote method call took, from dispatch to its answer.");
  for (std::size_t method = 0; method < kIntegradorMethodNames.size(); ++method) {
    const Label label{"method", kIntegradorMethodNames[method]};
    page.histogram("davudizevurazidiz_call_duration_seconds", calls.latency(method).snapshot(), &label);
  }

  page.family("davudizevurazidiz_cloud_call_duration_seconds", "histogram",
              "Time a call to the cloud document server took, connect and reply included.");
  page.histogram("davudizevurazidiz_cloud_call_duration_seconds", calls.cloudCalls().snapshot());
  page.family("davudizevurazidiz_cloud_failures_total", "counter",
              "Failed calls to the cloud document server by kind: refused, timeout, bad_reply, certificate.");
  for (std::size_t kind = 0; kind < kCloudFailureNames.size(); ++kind) {
    page.sample("davudizevurazidiz_cloud_failures_total", calls.cloudFailures(static_cast<CloudFailure>(kind)),
                {{"kind", kCloudFailureNames[kind]}});
  }
}

void erpFigures(TextExposition& page, const platform::firebird::ErpFigures& erp) {
  page.family("davudizevurazidiz_erp_statement_duration_seconds", "histogram",
              "Time an ERP statement, transaction start, commit or rollback took.");
  // Statements, transaction starts, commits and rollbacks share this one unlabelled histogram, so
  // its count is a number of operations and cannot be read as a number of statements.
  page.histogram("davudizevurazidiz_erp_statement_duration_seconds", erp.operations.snapshot());
  page.family("davudizevurazidiz_erp_statements_timed_out_total", "counter",
              "ERP statements cancelled for running past erp.statement_timeout_ms.");
  page.sample("davudizevurazidiz_erp_statements_timed_out_total", erp.timedOut.value());
}

void transportFigures(TextExposition& page, const platform::datasnap::Server::Figures& transports) {
  page.family("davudizevurazidiz_connections_open", "gauge", "Connections open now, by transport.");
  // Brace initialisation widens the figure but rejects a narrowing conversion: if the field became
  // signed or floating, this would stop compiling instead of publishing a wrapped or truncated
  // number.
  page.sample("davudizevurazidiz_connections_open", std::uint64_t{transports.httpConnections}, {{"transport", "http"}});
  page.sample("davudizevurazidiz_connections_open", std::uint64_t{transports.tcpConnections}, {{"transport", "tcp"}});
  page.family("davudizevurazidiz_connections_refused_total", "counter",
              "Connections closed at once because a connection cap was reached, by transport.");
  page.sample("davudizevurazidiz_connections_refused_total", transports.httpConnectionsRefused,
              {{"transport", "http"}});
  page.sample("davudizevurazidiz_connections_refused_total", transports.tcpConnectionsRefused, {{"transport", "tcp"}});
  // Kept apart from the refusals because a different connection is lost: a refusal closes the
  // newcomer, an eviction closes one already open so that the newcomer fits.
  page.family("davudizevurazidiz_connections_evicted_total", "counter",
              "Connections of callers that had not authenticated, closed to make room at a connection cap, by "
              "transport.");
  page.sample("davudizevurazidiz_connections_evicted_total", transports.httpConnectionsEvicted,
              {{"transport", "http"}});
  page.sample("davudizevurazidiz_connections_evicted_total", transports.tcpConnectionsEvicted, {{"transport", "tcp"}});
  page.family("davudizevurazidiz_sessions_live", "gauge", "HTTP sessions alive now.");
  page.sample("davudizevurazidiz_sessions_live", std::uint64_t{transports.sessions});
  page.family("davudizevurazidiz_body_budget_in_use_bytes", "gauge", "Request body bytes held in memory now.");
  page.sample("davudizevurazidiz_body_budget_in_use_bytes", std::uint64_t{transports.bodyBytesHeld});
  // The limit is published beside the use so that a query can divide the two without knowing the
  // settings: 16 MiB held of 64 MiB is 25 %.
  page.family("davudizevurazidiz_body_budget_bytes", "gauge", "The most request body bytes held at once.");
  page.sample("davudizevurazidiz_body_budget_bytes", std::uint64_t{transports.bodyBudgetBytes});
  // Read these three together: busy equal to threads while queued grows means that calls arrive
  // faster than the pool finishes them.
  page.family("davudizevurazidiz_call_threads", "gauge", "Threads of the call pool.");
  page.sample("davudizevurazidiz_call_threads", std::uint64_t{transports.calls.threads});
  page.family("davudizevurazidiz_calls_busy", "gauge", "Calls running on the call pool now.");
  page.sample("davudizevurazidiz_calls_busy", transports.calls.busy);
  page.family("davudizevurazidiz_calls_queued", "gauge", "Calls waiting for a thread of the call pool.");
  page.sample("davudizevurazidiz_calls_queued", transports.calls.queued);
}

void cloudConnectionFigures(TextExposition& page, const cloud::CloudLinkPool::Figures& pool) {
  page.family("davudizevurazidiz_cloud_connections", "gauge",
              "Connections to the cloud document servers kept now, by state: in_use (by a call), idle.");
  page.sample("davudizevurazidiz_cloud_connections", std::uint64_t{pool.open - pool.idle}, {{"state", "in_use"}});
  page.sample("davudizevurazidiz_cloud_connections", std::uint64_t{pool.idle}, {{"state", "idle"}});
  page.family("davudizevurazidiz_cloud_connects_total", "counter",
              "TCP connections made to the cloud document servers by the kept connections, replacements included.");
  page.sample("davudizevurazidiz_cloud_connects_total", pool.connections);
  page.family("davudizevurazidiz_cloud_connection_reuses_total", "counter",
              "Calls to the cloud document server that took a kept connection.");
  page.sample("davudizevurazidiz_cloud_connection_reuses_total", pool.reused);
  page.family("davudizevurazidiz_cloud_requests_resent_total", "counter",
              "Cloud requests sent again on a new connection: their kept one died before any byte of the reply.");
  page.sample("davudizevurazidiz_cloud_requests_resent_total", pool.resent);
}

void loginFigures(TextExposition& page, const platform::datasnap::LoginFigures& logins) {
  page.family("davudizevurazidiz_logins_refused_total", "counter",
              "Remote logins refused, by reason: credentials (compared and wrong), penalty (refused unchecked while "
              "the address is in a penalty).");
  // The two reasons exclude each other, as a login refused in a penalty is never compared, so
  // their sum is the number of refused logins.
  page.sample("davudizevurazidiz_logins_refused_total", logins.refusedCredentials, {{"reason", "credentials"}});
  page.sample("davudizevurazidiz_logins_refused_total", logins.refusedInPenalty, {{"reason", "penalty"}});
  page.family("davudizevurazidiz_login_penalties_total", "counter",
              "Login penalties started: an address sent wrong credentials too often.");
  page.sample("davudizevurazidiz_login_penalties_total", logins.penaltiesStarted);
  page.family("davudizevurazidiz_login_failures_uncounted_total", "counter",
              "Wrong logins refused but not counted against their address: every remembered address was in a "
              "penalty.");
  page.sample("davudizevurazidiz_login_failures_uncounted_total", logins.sourcesNotTracked);
  page.family("davudizevurazidiz_login_addresses", "gauge",
              "Addresses with failed logins remembered now, by state: tracked (all), penalty (refused unchecked).");
  // Unlike the reasons above, these states overlap: tracked includes the addresses in a penalty.
  // With 5 tracked and 2 in penalty, 3 are remembered without one; adding the samples would give a
  // meaningless 7.
  page.sample("davudizevurazidiz_login_addresses", std::uint64_t{logins.sourcesTracked}, {{"state", "tracked"}});
  page.sample("davudizevurazidiz_login_addresses", std::uint64_t{logins.sourcesInPenalty}, {{"state", "penalty"}});
  page.family("davudizevurazidiz_login_reports_withheld_total", "counter",
              "Refused logins left out of the journal one by one, beyond the report lines allowed each minute.");
  page.sample("davudizevurazidiz_login_reports_withheld_total", logins.reportsWithheld);
}

}  // namespace

std::string metricsPage(const MetricsSources& sources) {
  TextExposition page;
  callFigures(page, sources.calls);
  erpFigures(page, sources.erp);
  transportFigures(page, sources.transports);
  loginFigures(page, sources.transports.logins);
  if (sources.cloudConnections) cloudConnectionFigures(page, *sources.cloudConnections);

  page.family("davudizevurazidiz_log_lines_total", "counter",
              "Lines given to the log file beside the executable, by whether the write succeeded.");
  page.sample("davudizevurazidiz_log_lines_total", sources.logLinesWritten, {{"result", "written"}});
  page.sample("davudizevurazidiz_log_lines_total", sources.logLinesFailed, {{"result", "failed"}});
  page.family("davudizevurazidiz_journal_entries_dropped_total", "counter",
              "Log lines left out of the journal because its queue to journald was full.");
  page.sample("davudizevurazidiz_journal_entries_dropped_total", sources.journalEntriesDropped);

  if (sources.residentMemoryBytes) {
    page.family("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
    page.sample("process_resident_memory_bytes", *sources.residentMemoryBytes);
  }
  if (sources.openFileDescriptors) {
    page.family("process_open_fds", "gauge", "Number of open file descriptors.");
    page.sample("process_open_fds", *sources.openFileDescriptors);
  }
  page.family("process_start_time_seconds", "gauge", "Start time of the process since the Unix epoch in seconds.");
  page.sample("process_start_time_seconds", sources.startTimeSeconds);
  page.family("davudizevurazidiz_build_info", "gauge", "The running build: version and revision.");
  page.sample("davudizevurazidiz_build_info", std::uint64_t{1},
              {{"version", sources.version}, {"revision", sources.revision}});
  return page.text();
}

}  // namespace korvo::service
