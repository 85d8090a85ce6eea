#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform::datasnap {

struct Credentials {
  std::string user;
  std::string password;
};

// Accepts exactly one user name and password pair: whole text, case-sensitive,
// nothing trimmed. The comparison takes the same time wherever the texts
// differ, so a caller cannot guess them a character at a time. Immutable and
// therefore safe to share between threads.
class AuthenticationManager {
 public:
  AuthenticationManager(std::string user, std::string password);

  bool authenticate(std::string_view user, std::string_view password) const;

 private:
  std::string user_;
  std::string password_;
};

// The user name and password of an `Authorization: Basic ...` header value;
// nothing when the value is not a well-formed Basic credential.
std::optional<Credentials> parseBasicAuthorization(std::string_view headerValue);

}  // namespace korvo::platform::datasnap
