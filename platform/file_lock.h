#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <optional>

namespace korvo::platform {

// The process holding a POSIX record lock on [start, start + length) of the
// open file `fd` that conflicts with a lock of `type` (F_RDLCK, F_WRLCK);
// nothing when none does. A holder the system cannot name (an
// open-file-description lock, a process in another pid namespace) is 0.
inline std::optional<pid_t> lockHolder(int fd, short type, off_t start = 0, off_t length = 0) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;  // 0: to the end, however long the file grows
  if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
  return lock.l_pid > 0 ? lock.l_pid : 0;
}

}  // namespace korvo::platform
