#include "platform/instance_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvo::platform {
namespace {

flock wholeFile(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long it grows
  return lock;
}

}  // namespace

AlreadyRunning::AlreadyRunning(pid_t holder)
    : Error(holder > 0 ? "already running (pid " + std::to_string(holder) + ")" : std::string("already running")),
      holder_(holder) {}

InstanceLock::InstanceLock(const std::filesystem::path& path)
    : file_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
  if (!file_) throw Error("Cannot open " + path.string() + ": " + std::strerror(errno));
  auto lock = wholeFile(F_WRLCK);
  if (::fcntl(file_.get(), F_SETLK, &lock) == 0) return;
  if (errno != EAGAIN && errno != EACCES) throw Error("Cannot lock " + path.string() + ": " + std::strerror(errno));
  // The holder may end between the two calls: then no pid is told.
  auto holder = wholeFile(F_WRLCK);
  const bool told = ::fcntl(file_.get(), F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
  throw AlreadyRunning(told ? holder.l_pid : 0);
}

}  // namespace korvo::platform
