#pragma once

#include <string>

#include "platform/error.h"

namespace korvo::platform::net {

// A peer that could not be reached or heard from; the kind tells an
// operator's figures which (the message is what callers log, as ever).
class NetworkError : public Error {
 public:
  enum class Kind {
    unreachable,  // refused, no route, no such host
    timedOut,     // no answer within the time-out
    broken,       // the connection failed or the reply broke off
    untrusted,    // the server's TLS certificate was refused
  };
  NetworkError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

}  // namespace korvo::platform::net
