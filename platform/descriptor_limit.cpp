/*
 * Reads the descriptor limit and raises its soft part, never asking for more than the hard limit
 * allows.
 */
#include "platform/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace korvo::platform {

DescriptorLimit descriptorLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return {limit.rlim_cur, limit.rlim_max};
}

DescriptorLimit raiseDescriptorLimit(std::uint64_t wanted) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const auto target = std::min<rlim_t>(wanted, limit.rlim_max);
  if (target > limit.rlim_cur) {
    limit.rlim_cur = target;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  // Read again, so a refused change shows as the old limit.
  return descriptorLimit();
}

}  // namespace korvo::platform
