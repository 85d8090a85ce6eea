#pragma once

#include <cstdint>
#include <optional>

namespace korvo::platform::metrics {

// What the kernel says of this process, read afresh at each scrape from
// /proc; nothing when it cannot be read (a scrape still answers).
std::optional<std::uint64_t> residentMemoryBytes();
std::optional<std::uint64_t> openFileDescriptors();

}  // namespace korvo::platform::metrics
