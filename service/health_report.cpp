/*
 * Judges the service's health from the inputs and renders the answer as JSON. Conditions that hold
 * add a reason to a list, and the list alone decides both status text and HTTP code, so the two
 * cannot disagree. The call figures and the state of both dependencies are reported whatever the
 * verdict.
 */
#include "service/health_report.h"

#include <time.h>

#include <array>
#include <nlohmann/json.hpp>

namespace korvo::service {
namespace {

using platform::metrics::Reachability;

std::string_view stateName(Reachability::State state) {
  switch (state) {
    case Reachability::State::up:
      return "up";
    case Reachability::State::down:
      return "down";
    case Reachability::State::unknown:
      break;
  }
  return "unknown";
}

nlohmann::ordered_json utcTime(std::int64_t unixMs) {
  // Zero stands for no failure so far and becomes null, not a date in 1970. Otherwise the
  // milliseconds are cut off: 1500 gives 1970-01-01T00:00:01Z.
  if (unixMs == 0) return nullptr;
  const time_t seconds = static_cast<time_t>(unixMs / 1000);
  tm parts{};
  ::gmtime_r(&seconds, &parts);
  std::array<char, 32> text{};
  const auto length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(text.data(), length);
}

nlohmann::ordered_json dependency(const Reachability& reachability) {
  return {{"state", stateName(reachability.state())}, {"lastErrorTime", utcTime(reachability.lastFailureMs())}};
}

}  // namespace

platform::datasnap::OperatorAnswer healthReport(const HealthInputs& inputs) {
  nlohmann::ordered_json reasons = nlohmann::ordered_json::array();
  if (inputs.stopping) reasons.push_back("stopping");
  if (inputs.calls.stuckFor >= inputs.stuckAfter) reasons.push_back("calls stuck");
  // Only a known failure counts, so a dependency still in the unknown state does not make the
  // service unhealthy.
  if (inputs.erp.state() == Reachability::State::down) reasons.push_back("ERP unreachable");
  if (inputs.cloud.state() == Reachability::State::down) reasons.push_back("cloud unreachable");

  const bool healthy = reasons.empty();
  const nlohmann::ordered_json body = {
      {"status", healthy ? "ok" : "unavailable"},
      {"reasons", reasons},
      {"calls",
       {{"threads", inputs.calls.threads},
        {"busy", inputs.calls.busy},
        {"queued", inputs.calls.queued},
        {"finished", inputs.calls.finished}}},
      {"erp", dependency(inputs.erp)},
      {"cloud", dependency(inputs.cloud)},
  };
  return {healthy ? 200u : 503u, "application/json", body.dump()};
}

}  // namespace korvo::service
