#include "platform/process_termination.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvo::platform {
namespace {

// Through syscall(): this C library's pidfd header lacks C linkage for C++.
int pidfdOpen(std::uint32_t id) { return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0U)); }

bool pidfdKill(int fd) { return ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0U) == 0; }

class PidFd {
 public:
  explicit PidFd(std::uint32_t id) : fd_(pidfdOpen(id)) {}
  ~PidFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  PidFd(const PidFd&) = delete;
  PidFd& operator=(const PidFd&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool terminateProcess(const ProcessEntry& process) {
  const PidFd pinned(process.id);
  if (pinned.get() < 0) return false;
  // Once pinned, the id cannot be handed to another process; what runs under
  // it must still be the program that was listed.
  if (processExecutable(process.id) != process.executable) return false;
  return pidfdKill(pinned.get());
}

}  // namespace korvo::platform
