#pragma once

#include <chrono>
#include <string>

#include "platform/datasnap/call_pool_figures.h"
#include "platform/datasnap/operator_endpoints.h"
#include "platform/metrics/metrics.h"

namespace korvo::service {

// What /health judges the service by, gathered at the moment of the probe.
struct HealthInputs {
  bool stopping = false;  // a stop or pause is under way (a paused server does not listen at all)
  platform::datasnap::CallPoolFigures calls;
  const platform::metrics::Reachability& erp;
  const platform::metrics::Reachability& cloud;
  // How long a full pool may go without a call ending before it counts as
  // stuck: the watchdog's own time.
  std::chrono::milliseconds stuckAfter;
};

// 200 with {"status":"ok",...} when the service can answer calls; 503 with
// {"status":"unavailable","reasons":[...],...} while it stops, while no call
// has ended for `stuckAfter` with every call thread taken (the judgement
// that holds back the watchdog's ping: a busy pool that keeps finishing
// calls is healthy), or while the ERP or the cloud document server failed
// its last attempt. Each dependency shows its state
// (up, down, or unknown before the first attempt) and the time of its last
// failure (UTC, or null).
platform::datasnap::OperatorAnswer healthReport(const HealthInputs& inputs);

}  // namespace korvo::service
