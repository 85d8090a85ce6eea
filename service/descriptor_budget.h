#pragma once

#include <cstdint>
#include <string>

#include "platform/settings.h"

namespace korvo::service {

// The file descriptors the service may hold at once under its settings:
// every connection both transports accept, per call thread an ERP
// attachment in use and one kept, a cloud connection and a file being
// served, and a margin for the process's own (listeners, log, configuration
// database, event loops, journal).
struct DescriptorBudget {
  std::uint64_t connections = 0;
  std::uint64_t perCallThread = 0;
  std::uint64_t own = 0;

  std::uint64_t total() const { return connections + perCallThread + own; }
  // "4,160 (4,096 connections, 64 for the call threads, 64 of the process's own)"
  std::string explained() const;
};

DescriptorBudget descriptorBudget(const platform::Settings& settings);

// What the installed unit grants (LimitNOFILE=soft:hard): the budget, with
// room above it so that larger settings later need only a restart.
inline constexpr std::uint64_t kUnitHardDescriptorLimit = 524'288;

}  // namespace korvo::service
