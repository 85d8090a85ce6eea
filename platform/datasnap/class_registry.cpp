/*
 * Keeps server classes in a vector and searches it in order, ignoring ASCII case; add() uses the
 * same lookup, so "Orders" and "ORDERS" cannot both be registered.
 */
#include "platform/datasnap/class_registry.h"
#include "platform/ascii.h"

#include <algorithm>

#include "platform/error.h"

namespace korvo::platform::datasnap {

void ClassRegistry::add(ServerClass serverClass) {
  if (findClass(serverClass.name) != nullptr) {
    throw Error("Server class " + serverClass.name + " is already registered");
  }
  classes_.push_back(std::move(serverClass));
}

const ServerClass* ClassRegistry::findClass(std::string_view name) const {
  auto it = std::find_if(classes_.begin(), classes_.end(),
                         [name](const ServerClass& c) { return equalsIgnoringAsciiCase(c.name, name); });
  // Points into the vector: a later add() may reallocate it and invalidate the pointer.
  return it == classes_.end() ? nullptr : &*it;
}

std::optional<std::size_t> ClassRegistry::findMethod(const ServerClass& serverClass, std::string_view name) {
  for (std::size_t i = 0; i < serverClass.methods.size(); ++i) {
    // The position returned is the method's number.
    if (equalsIgnoringAsciiCase(serverClass.methods[i].name, name)) return i;
  }
  return std::nullopt;
}

}  // namespace korvo::platform::datasnap
