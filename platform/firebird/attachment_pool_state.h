#pragma once

// The pool's insides, shared with the connection.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/client.h"

namespace korvo::platform::firebird {

class AttachmentPoolState {
 public:
  explicit AttachmentPoolState(std::size_t maxIdle) : maxIdle_(maxIdle) {}
  ~AttachmentPoolState() { clear(); }

  std::optional<client::Handle<Firebird::IAttachment>> take(const std::string& key);
  // Keeps the attachment, or detaches it when enough wait already.
  void give(const std::string& key, client::Handle<Firebird::IAttachment> attachment) noexcept;
  void clear() noexcept;
  std::size_t idle() const;

  static void detach(client::Handle<Firebird::IAttachment>& attachment) noexcept;

 private:
  const std::size_t maxIdle_;
  mutable std::mutex lock_;
  std::map<std::string, std::vector<client::Handle<Firebird::IAttachment>>> idle_;
};

}  // namespace korvo::platform::firebird
