#pragma once

#include <stdexcept>
#include <string>

namespace korvo {

// Every error this system raises carries the message text that callers log or
// answer verbatim; the type only says which layer raised it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvo
