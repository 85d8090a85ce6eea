#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvo::testing {

// Some tests start a process under a name the product fixes (the watchdog's),
// others count on no process having it; run in parallel, as separate
// processes, they would see each other's. Such tests take turns: this holds
// an exclusive lock on a file named after the process for its lifetime.
class ProcessNameTurn {
 public:
  explicit ProcessNameTurn(const std::string& processName) {
    const auto file = std::filesystem::temp_directory_path() / ("korvo-test-process-" + processName + ".lock");
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "open " + file.string());
    while (::flock(descriptor_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        const int error = errno;
        ::close(descriptor_);
        throw std::system_error(error, std::generic_category(), "flock " + file.string());
      }
    }
  }
  ~ProcessNameTurn() { ::close(descriptor_); }
  ProcessNameTurn(const ProcessNameTurn&) = delete;
  ProcessNameTurn& operator=(const ProcessNameTurn&) = delete;

 private:
  int descriptor_ = -1;
};

}  // namespace korvo::testing
