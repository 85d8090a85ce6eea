#pragma once

#include <string_view>

// The points of the DataSnap REST protocol that its publisher leaves open,
// decided once here (docs/remote-server.md explains them). The TCP transport's
// own choices live in tcp_codec.h.
namespace korvo::platform::datasnap::protocol {

// HTTP statuses of the envelopes.
inline constexpr unsigned kStatusOk = 200;
inline constexpr unsigned kStatusBadArguments = 400;          // wrong number of inputs, bad encoding
inline constexpr unsigned kStatusAuthenticationFailed = 401;  // with WWW-Authenticate: Basic
inline constexpr unsigned kStatusSessionExpired = 403;        // {"SessionExpired":...}
inline constexpr unsigned kStatusUnknownMethod = 404;         // unknown class or method
inline constexpr unsigned kStatusMethodFailed = 500;          // the method raised

inline constexpr std::string_view kAuthenticateChallenge = "Basic realm=\"datasnap\"";
inline constexpr std::string_view kJsonContentType = "application/json";

inline constexpr std::string_view kAuthenticationFailedMessage = "Authentication failed: wrong user name or password";
inline constexpr std::string_view kSessionExpiredMessage = "Session has expired or does not exist";

// DSAdmin.GetPlatformName.
inline constexpr std::string_view kPlatformName = "Linux";

}  // namespace korvo::platform::datasnap::protocol
