#pragma once

#include <string>
#include <string_view>

#include "platform/datasnap/class_registry.h"

namespace korvo::platform::datasnap {

// Describes the registry's classes and methods as JSON text, for DSAdmin and
// for the client proxy generator. Reads the registry, which must outlive it.
class MetadataProvider {
 public:
  explicit MetadataProvider(const ClassRegistry& registry) : registry_(registry) {}

  const ClassRegistry& registry() const { return registry_; }

  // Every method of every class.
  std::string serverMethods() const;
  // The names of the classes.
  std::string serverClasses() const;
  // One class with its methods; throws korvo::Error for an unknown class.
  std::string describeClass(std::string_view className) const;
  // One method, named "Class.Method"; throws korvo::Error when unknown.
  std::string describeMethod(std::string_view qualifiedName) const;

 private:
  const ClassRegistry& registry_;
};

}  // namespace korvo::platform::datasnap
