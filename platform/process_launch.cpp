#include "platform/process_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error.h"

extern char** environ;

namespace korvo::platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

[[noreturn]] void fail(const std::filesystem::path& program, int error) {
  throw Error("Cannot start " + program.string() + ": " + std::strerror(error));
}

// Runs in the forked grandchild: only async-signal-safe calls from here on.
[[noreturn]] void execute(const char* program, int devNull, int report) {
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);  // the service blocks its control signals
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
  for (int fd = 0; fd < 3; ++fd) {
    ::dup2(devNull, fd);
    ::fcntl(fd, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
  }
  // Keep the report pipe (close-on-exec) but none of the caller's sockets or files.
  if (report > 3) ::close_range(3, static_cast<unsigned>(report) - 1, 0);
  ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
  char* const arguments[] = {const_cast<char*>(program), nullptr};
  ::execve(program, arguments, environ);
  const int error = errno;
  [[maybe_unused]] auto written = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

void startDetached(const std::filesystem::path& program) {
  const Descriptor devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (devNull.get() < 0) fail(program, errno);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail(program, errno);
  const Descriptor reading(ends[0]);
  Descriptor writing(ends[1]);

  // Fork twice so that the program is adopted by init (or the service
  // manager) and never lingers as a zombie of ours.
  const std::string path = program.string();
  const pid_t intermediate = ::fork();
  if (intermediate < 0) fail(program, errno);
  if (intermediate == 0) {
    ::setsid();
    const pid_t started = ::fork();
    if (started < 0) {
      const int error = errno;
      [[maybe_unused]] auto written = ::write(writing.get(), &error, sizeof error);
      ::_exit(127);
    }
    if (started > 0) ::_exit(0);
    execute(path.c_str(), devNull.get(), writing.get());
  }
  writing.reset();
  int status = 0;
  while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
  }

  // The pipe ends without data when the exec succeeded (close-on-exec).
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(reading.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof error)) fail(program, error);
}

}  // namespace korvo::platform
