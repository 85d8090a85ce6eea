#pragma once

// What the remote methods measure for the operator's scrape and health
// answer. Labels come from the fixed lists below and the published method
// list, never from a caller's text, so the number of series is known at start.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "platform/metrics/metrics.h"
#include "servermethods/published_methods.h"

namespace korvo {

// How a remote call ended.
enum class CallOutcome : std::uint8_t {
  answered,         // the method ran without an error
  emptyAfterError,  // the method logged an error and answered what stood (empty unless
                    // an earlier serving station had answered)
  error,            // an error reached the caller
  refused,          // the call gate refused it (stopping, or too many writes)
};
inline constexpr std::array<std::string_view, 4> kCallOutcomeNames = {"answered", "empty_after_error", "error",
                                                                      "refused"};

// Why a call to the cloud document server failed.
enum class CloudFailure : std::uint8_t {
  refused,    // could not connect
  timedOut,   // no answer within cloud.timeout_ms
  badReply,   // the connection broke, or the reply could not be read
  untrusted,  // the server's TLS certificate was refused (cloud.tls)
};
inline constexpr std::array<std::string_view, 4> kCloudFailureNames = {"refused", "timeout", "bad_reply",
                                                                       "certificate"};

// What kind of cloud failure an exception of the cloud client is.
CloudFailure cloudFailureOf(const std::exception& error) noexcept;

// Every figure is a relaxed atomic: recording costs a call a few
// nanoseconds and never a lock. Made once by the service and shared.
class CallFigures {
 public:
  void recordCall(std::size_t method, CallOutcome outcome, std::chrono::nanoseconds took) noexcept {
    calls_[method][static_cast<std::size_t>(outcome)].add();
    latency_[method].observe(took);
  }
  void recordCloudCall(std::chrono::nanoseconds took, std::optional<CloudFailure> failure) noexcept {
    cloudCalls_.observe(took);
    if (failure) {
      cloudFailures_[static_cast<std::size_t>(*failure)].add();
      cloud_.failed();
    } else {
      cloud_.succeeded();
    }
  }

  std::uint64_t calls(std::size_t method, CallOutcome outcome) const noexcept {
    return calls_[method][static_cast<std::size_t>(outcome)].value();
  }
  const platform::metrics::Histogram& latency(std::size_t method) const noexcept { return latency_[method]; }
  const platform::metrics::Histogram& cloudCalls() const noexcept { return cloudCalls_; }
  std::uint64_t cloudFailures(CloudFailure failure) const noexcept {
    return cloudFailures_[static_cast<std::size_t>(failure)].value();
  }
  const platform::metrics::Reachability& cloud() const noexcept { return cloud_; }

 private:
  std::array<std::array<platform::metrics::Counter, kCallOutcomeNames.size()>, kIntegradorMethodNames.size()> calls_;
  std::array<platform::metrics::Histogram, kIntegradorMethodNames.size()> latency_;
  platform::metrics::Histogram cloudCalls_;
  std::array<platform::metrics::Counter, kCloudFailureNames.size()> cloudFailures_;
  platform::metrics::Reachability cloud_;
};

}  // namespace korvo
