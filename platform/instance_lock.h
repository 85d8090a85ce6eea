#pragma once

#include <sys/types.h>
#include <filesystem>

#include "platform/error.h"
#include "platform/file_descriptor.h"

namespace korvo::platform {

// Another process holds the lock; its pid when the system tells it.
class AlreadyRunning : public Error {
 public:
  explicit AlreadyRunning(pid_t holder);
  pid_t holder() const { return holder_; }

 private:
  pid_t holder_;
};

// One running copy per folder: a write lock on the whole of `path` (created
// empty when missing, never written), held from construction until
// destruction or the process's end, whichever comes first; a crash releases
// it with the process. The lock is a POSIX record lock so that a second copy
// can be told who holds it; a record lock ends when its process closes any
// descriptor of the file, so nothing else in the process may open `path`.
//
// Throws AlreadyRunning when another process holds it, korvo::Error when the
// file cannot be opened or locked for another reason.
class InstanceLock {
 public:
  explicit InstanceLock(const std::filesystem::path& path);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  FileDescriptor file_;
};

}  // namespace korvo::platform
