#include "platform/datasnap/session.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/error.h"

namespace korvo::platform::datasnap {

MethodResult Session::call(const ServerClass& serverClass, std::size_t method,
                           std::span<const std::string> arguments) {
  std::lock_guard lock(mutex_);
  return callLocked(serverClass, method, arguments);
}

bool Session::tryCall(const ServerClass& serverClass, std::size_t method, std::span<const std::string> arguments,
                      MethodResult& result) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  result = callLocked(serverClass, method, arguments);
  return true;
}

MethodResult Session::callLocked(const ServerClass& serverClass, std::size_t method,
                                 std::span<const std::string> arguments) {
  ServerInstance* instance = nullptr;
  for (auto& [owner, existing] : instances_) {
    if (owner == &serverClass) instance = existing.get();
  }
  if (instance == nullptr) {
    auto made = serverClass.createInstance();
    if (!made) throw Error("Server class " + serverClass.name + " did not create an instance");
    instance = made.get();
    instances_.emplace_back(&serverClass, std::move(made));
  }
  return instance->invoke(method, arguments);
}

std::string newSessionId() {
  std::array<std::uint32_t, 3> words{};
  auto* bytes = reinterpret_cast<char*>(words.data());
  std::size_t filled = 0;
  while (filled < sizeof(words)) {
    const auto got = ::getrandom(bytes + filled, sizeof(words) - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error("Cannot read the random source: " + std::system_category().message(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string id;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) id.push_back('.');
    id += std::to_string(words[i] % 1000000000U);
  }
  return id;
}

}  // namespace korvo::platform::datasnap
