#pragma once

#include <cstdint>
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

}  // namespace korvo::platform
