#pragma once

#include <cstdint>

namespace korvo::platform {

// The process's limit on open file descriptors (RLIMIT_NOFILE). Every
// socket, attachment and file takes one; a limit under what the service's
// caps allow turns a crowd of connections into failed calls (accept and
// open fail with EMFILE) long before any cap is reached.
struct DescriptorLimit {
  std::uint64_t soft = 0;
  std::uint64_t hard = 0;
};

DescriptorLimit descriptorLimit();

// Raises the soft limit to `wanted`, or to the hard limit when that is lower;
// never lowers it. Returns the limit in force afterwards. Only the process
// itself changes; threads started later share it.
DescriptorLimit raiseDescriptorLimit(std::uint64_t wanted);

}  // namespace korvo::platform
