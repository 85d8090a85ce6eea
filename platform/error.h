#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvo {

// Every error this system raises carries the message text that callers log or
// answer verbatim; the type only says which layer raised it.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message)
      : std::runtime_error(message), message_(std::make_shared<const std::string>(message)) {}
  explicit Error(const char* message) : Error(std::string(message)) {}

  // The whole text. what() stops at the first NUL byte, and a message that
  // quotes a caller's input may hold one.
  const std::string& message() const noexcept { return *message_; }

 private:
  std::shared_ptr<const std::string> message_;  // shared: copying stays noexcept
};

// The message of any exception, whole when it is one of ours.
inline std::string_view errorMessage(const std::exception& error) noexcept {
  if (const auto* ours = dynamic_cast<const Error*>(&error)) return ours->message();
  return error.what();
}

}  // namespace korvo
