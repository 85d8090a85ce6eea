#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/json_depth.h"
#include "platform/settings.h"

namespace korvo::platform::net {
class ClientTls;
}  // namespace korvo::platform::net

namespace korvo::cloud {

enum class CloudTransport { Rest, Tcp };

// How a cloud connection reaches its server; read once from the settings
// cloud.transport, cloud.timeout_ms, cloud.max_reply_bytes, cloud.user,
// cloud.password, cloud.pool_size, cloud.idle_timeout_ms, cloud.tls,
// cloud.tls_ca_file and json.max_depth (docs/settings.md).
struct CloudConnectionOptions {
  CloudTransport transport = CloudTransport::Rest;
  std::chrono::milliseconds timeout{15000};
  std::size_t maxReplyBytes = 16 * 1024 * 1024;
  // Deepest nesting of a reply, and of a document inside one (json.max_depth).
  std::size_t maxJsonDepth = platform::kDefaultJsonMaxDepth;
  std::string user;
  std::string password;
  // Connections kept open to each server between calls, and the most open
  // to it at once; 0 keeps none.
  std::size_t poolSize = 16;
  std::chrono::milliseconds idleTimeout{30000};
  // Every connection is TLS, verified by this, when set.
  std::shared_ptr<platform::net::ClientTls> tls = {};

  // Throws korvo::Error naming the setting when one is out of its range, or
  // when the authorities of cloud.tls_ca_file cannot be read.
  static CloudConnectionOptions fromSettings(const platform::Settings& settings);
};

}  // namespace korvo::cloud
