#include "platform/datasnap/session.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/error.h"

namespace korvo::platform::datasnap {

MethodResult Session::call(const ServerClass& serverClass, std::size_t method, std::span<const std::string> arguments) {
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

namespace {

// Session ids are made at the rate of requests (a caller with Basic
// credentials and no session gets a new one each time), so the kernel's
// random bytes are fetched a block at a time instead of one system call per
// id. The bytes are as unpredictable as before; each block belongs to one
// thread and every byte is handed out once.
class RandomWords {
 public:
  std::uint32_t next() {
    if (used_ == words_.size()) refill();
    return words_[used_++];
  }

 private:
  void refill() {
    auto* bytes = reinterpret_cast<char*>(words_.data());
    std::size_t filled = 0;
    while (filled < sizeof(words_)) {
      const auto got = ::getrandom(bytes + filled, sizeof(words_) - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw Error("Cannot read the random source: " + std::system_category().message(errno));
      }
      filled += static_cast<std::size_t>(got);
    }
    used_ = 0;
  }

  std::array<std::uint32_t, 60> words_{};  // 240 bytes: one getrandom call, never short
  std::size_t used_ = words_.size();
};

}  // namespace

std::string newSessionId() {
  thread_local RandomWords random;
  std::string id;
  id.reserve(32);
  for (int i = 0; i < 3; ++i) {
    if (i != 0) id.push_back('.');
    id += std::to_string(random.next() % 1000000000U);
  }
  return id;
}

}  // namespace korvo::platform::datasnap
