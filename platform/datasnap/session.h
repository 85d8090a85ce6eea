#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/datasnap/server_class.h"

namespace korvo::platform::datasnap {

// One client session: a TCP connection, or an HTTP session from its first
// authenticated request to its expiry or CloseSession. It owns one instance
// per server class, made on the session's first call of that class and
// released with the session. Calls of one session run one after another;
// calls of different sessions do not wait for each other.
class Session {
 public:
  explicit Session(std::string id) : id_(std::move(id)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& id() const { return id_; }

  // Runs `method` of `serverClass` on this session's instance; exceptions of
  // the method pass through to the caller.
  MethodResult call(const ServerClass& serverClass, std::size_t method, std::span<const std::string> arguments);
  // As call(), but gives up at once (false) when another call of this
  // session is running, so that a network thread never waits here.
  bool tryCall(const ServerClass& serverClass, std::size_t method, std::span<const std::string> arguments,
               MethodResult& result);

 private:
  MethodResult callLocked(const ServerClass& serverClass, std::size_t method, std::span<const std::string> arguments);

  const std::string id_;
  std::mutex mutex_;
  std::vector<std::pair<const ServerClass*, std::unique_ptr<ServerInstance>>> instances_;
};

// An unguessable session identifier (a valid session stands in for the
// credentials, so it must not be predictable): three dot-separated groups of
// decimal digits from the kernel's random source.
std::string newSessionId();

}  // namespace korvo::platform::datasnap
