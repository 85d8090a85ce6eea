#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace korvo::testing {

// One environment variable as a test wants it; the value the process had (or
// its absence) comes back when the object goes, so that later tests in the
// same program see the environment they started with.
class ScopedEnvironmentVariable {
 public:
  explicit ScopedEnvironmentVariable(std::string name) : name_(std::move(name)) {
    if (const char* value = std::getenv(name_.c_str())) saved_ = value;
  }
  ScopedEnvironmentVariable(std::string name, const std::string& value) : ScopedEnvironmentVariable(std::move(name)) {
    set(value);
  }
  ~ScopedEnvironmentVariable() {
    if (saved_) {
      set(*saved_);
    } else {
      unset();
    }
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  void set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
  void unset() const { ::unsetenv(name_.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace korvo::testing
