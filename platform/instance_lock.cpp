#include "platform/instance_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_lock.h"

namespace korvo::platform {

AlreadyRunning::AlreadyRunning(pid_t holder)
    : Error(holder > 0 ? "already running (pid " + std::to_string(holder) + ")" : std::string("already running")),
      holder_(holder) {}

InstanceLock::InstanceLock(const std::filesystem::path& path)
    : file_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
  if (!file_) throw Error("Cannot open " + path.string() + ": " + std::strerror(errno));
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // from 0 to the end, however long the file grows
  if (::fcntl(file_.get(), F_SETLK, &lock) == 0) return;
  if (errno != EAGAIN && errno != EACCES) throw Error("Cannot lock " + path.string() + ": " + std::strerror(errno));
  // The holder may end between the two calls: then no pid is told.
  throw AlreadyRunning(lockHolder(file_.get(), F_WRLCK).value_or(0));
}

}  // namespace korvo::platform
