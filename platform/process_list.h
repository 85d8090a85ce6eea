#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvo::platform {

struct ProcessEntry {
  std::uint32_t id;
  std::string executable;  // full path of the program file
};

// The running processes read from /proc, in ascending id order. Processes
// that vanish or whose program cannot be read while walking (kernel threads,
// other users' processes) are left out.
std::vector<ProcessEntry> listProcesses();

// The full path of the program that process `id` runs, as listProcesses()
// reports it; empty when the process is gone or its program cannot be read.
std::optional<std::string> processExecutable(std::uint32_t id);

// The id of the calling process.
std::uint32_t currentProcessId();

}  // namespace korvo::platform
