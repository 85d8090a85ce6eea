#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/cloud_link_pool.h"
#include "platform/datasnap/server.h"
#include "platform/firebird/statement_watch.h"
#include "servermethods/call_figures.h"

namespace korvo::service {

// Everything one scrape reports, gathered by the service at the moment of
// the scrape.
struct MetricsSources {
  const CallFigures& calls;
  const platform::firebird::ErpFigures& erp;
  platform::datasnap::Server::Figures transports;
  std::uint64_t logLinesWritten = 0;
  std::uint64_t logLinesFailed = 0;
  std::uint64_t journalEntriesDropped = 0;
  // The kept cloud connections; none when cloud.pool_size is 0.
  std::optional<cloud::CloudLinkPool::Figures> cloudConnections;
  std::optional<std::uint64_t> residentMemoryBytes;
  std::optional<std::uint64_t> openFileDescriptors;
  double startTimeSeconds = 0;  // Unix time
  std::string_view version;
  std::string_view revision;
};

// The scrape's answer in the Prometheus text format, version 0.0.4. Every
// series exists from the start (a method never called shows 0), so a rate
// over it is defined at once; labels come from fixed lists only.
std::string metricsPage(const MetricsSources& sources);

}  // namespace korvo::service
