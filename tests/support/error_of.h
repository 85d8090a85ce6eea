#pragma once

#include <functional>
#include <string>

#include "platform/error.h"

namespace korvo::testing {

// The message of the korvo::Error that `action` throws, or "<no error>", so a
// test can show the whole text when the part it looks for is missing.
inline std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace korvo::testing
