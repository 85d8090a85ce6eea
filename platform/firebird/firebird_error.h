#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace korvo::platform::firebird {

// An error reported by the Firebird client library or server. The message is
// Firebird's own text (its lines joined by line feeds), which the integration
// methods log as they get it; `code` is Firebird's primary error code
// (isc_lock_conflict, isc_io_error, ...).
class FirebirdError : public Error {
 public:
  FirebirdError(const std::string& message, std::intptr_t code) : Error(message), code_(code) {}
  std::intptr_t code() const { return code_; }

 private:
  std::intptr_t code_;
};

}  // namespace korvo::platform::firebird
