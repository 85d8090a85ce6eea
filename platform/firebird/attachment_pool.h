#pragma once

#include <cstddef>
#include <memory>

namespace korvo::platform::firebird {

class AttachmentPoolState;

// Keeps the attachments that connections close, per database and login, and
// hands them to the next open of the same database: making an attachment
// costs far more than the queries of a remote call, and the integration
// methods open and close their connection on every call.
//
// A connection whose options name a pool gives its attachment back on
// close() (statements freed, transaction rolled back, so nothing of the call
// stays on it) and takes one on open(). A taken attachment is not checked
// with a round trip of its own: the first transaction start on it is the
// check, and one the server has dropped meanwhile is thrown away and the
// start made on a fresh attachment (nothing else was sent on it, so nothing
// runs twice). At most `maxIdle` attachments wait per database; more are
// detached.
//
// Thread-safe. Connections may outlive the pool (they then attach anew).
class AttachmentPool {
 public:
  explicit AttachmentPool(std::size_t maxIdle = 32);
  ~AttachmentPool();
  AttachmentPool(const AttachmentPool&) = delete;
  AttachmentPool& operator=(const AttachmentPool&) = delete;

  // Detaches every waiting attachment.
  void clear();
  std::size_t idle() const;

 private:
  friend class ConnectionState;
  std::shared_ptr<AttachmentPoolState> state_;
};

}  // namespace korvo::platform::firebird
