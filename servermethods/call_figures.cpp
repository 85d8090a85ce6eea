#include "servermethods/call_figures.h"

#include "platform/net/network_error.h"

namespace korvo {

CloudFailure cloudFailureOf(const std::exception& error) noexcept {
  const auto* network = dynamic_cast<const platform::net::NetworkError*>(&error);
  if (network == nullptr) return CloudFailure::badReply;
  switch (network->kind()) {
    case platform::net::NetworkError::Kind::unreachable:
      return CloudFailure::refused;
    case platform::net::NetworkError::Kind::timedOut:
      return CloudFailure::timedOut;
    case platform::net::NetworkError::Kind::broken:
      return CloudFailure::badReply;
    case platform::net::NetworkError::Kind::untrusted:
      return CloudFailure::untrusted;
  }
  return CloudFailure::badReply;
}

}  // namespace korvo
