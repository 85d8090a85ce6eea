#pragma once

#include <chrono>
#include <cstddef>

#include "platform/json_depth.h"

namespace korvo::platform::datasnap {

// What protects the transports from slow, hostile or too many callers.
struct TransportLimits {
  std::size_t maxHeaderBytes = 8 * 1024;
  std::size_t maxBodyBytes = 4 * 1024 * 1024;     // also the largest TCP message
  std::size_t maxConnections = 2048;              // per transport
  std::size_t maxConnectionsPerAddress = 256;     // per transport and client address
  std::chrono::milliseconds readTimeout{30000};   // to receive one whole request once it began
  std::chrono::milliseconds idleTimeout{120000};  // HTTP keep-alive wait between requests
  // Deepest nesting of a JSON request body or TCP message; deeper ones are
  // refused while parsing.
  std::size_t maxJsonDepth = kDefaultJsonMaxDepth;
  // A new connection's first request header (TCP: its first message) must
  // arrive within this time of the accept; short, since such a connection
  // has shown nothing yet.
  std::chrono::milliseconds firstRequestTimeout{10000};
  // TCP keep-alive: probes start after this much quiet, repeat at the
  // interval, and the connection closes when this many go unanswered (a dead
  // peer goes after about 2 minutes).
  std::chrono::seconds keepAliveIdle{60};
  std::chrono::seconds keepAliveInterval{10};
  int keepAliveProbes = 6;
};

}  // namespace korvo::platform::datasnap
