#pragma once

#include <string>
#include <vector>

namespace korvo::platform {

// The IPv4 addresses of this machine's network interfaces that are up, in
// dotted-decimal text ("192.168.0.10"), loopback included, in the order the
// kernel lists them, without repeats. Throws korvo::Error when the interface
// list cannot be read.
std::vector<std::string> localIPv4Addresses();

}  // namespace korvo::platform
