#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/datasnap/server_class.h"

namespace korvo::platform::datasnap {

// The server classes a server publishes. Callers name classes and methods
// without regard to case, as DataSnap clients do. Filled before the server
// starts and read-only afterwards, so lookups need no lock.
class ClassRegistry {
 public:
  // Throws korvo::Error when a class of the same name is already registered.
  void add(ServerClass serverClass);

  const ServerClass* findClass(std::string_view name) const;
  static std::optional<std::size_t> findMethod(const ServerClass& serverClass, std::string_view name);

  const std::vector<ServerClass>& classes() const { return classes_; }

 private:
  std::vector<ServerClass> classes_;
};

}  // namespace korvo::platform::datasnap
