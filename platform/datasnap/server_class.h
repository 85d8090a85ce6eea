#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvo::platform::datasnap {

// One remotely callable method: its name and the names of its text
// parameters in call order. Every parameter and result is text.
struct MethodInfo {
  std::string name;
  std::vector<std::string> parameters;
  // False for a procedure: its success answer carries no values.
  bool returnsText = true;
  // False for a method that answers from memory without ever waiting (no
  // database, no network): the server may then run it on the network thread
  // instead of handing it to the call pool.
  bool mayBlock = true;
};

// What a method call gives back: the return value, or nothing for a procedure.
using MethodResult = std::optional<std::string>;

// The object that serves one client session. The server calls invoke() from
// one thread at a time per instance; an exception leaving it becomes the
// protocol's error reply carrying the exception's message.
class ServerInstance {
 public:
  virtual ~ServerInstance() = default;
  // `method` indexes ServerClass::methods; `arguments` has exactly as many
  // entries as that method has parameters.
  virtual MethodResult invoke(std::size_t method, std::span<const std::string> arguments) = 0;
};

// A published server class: name, methods in declaration order, and the
// factory that makes one instance per client session. Only the listed methods
// are reachable.
struct ServerClass {
  std::string name;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<ServerInstance>()> createInstance;
};

}  // namespace korvo::platform::datasnap
