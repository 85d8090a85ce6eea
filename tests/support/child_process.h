#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace korvo::testing {

// A child process that runs `program` with `arguments`, killed and reaped
// when the object goes out of scope.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start " + program.string());
    }
  }
  ~ChildProcess() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Whether the child has ended by SIGKILL, waiting up to five seconds for it
  // to end. The child stays waitable, so that the destructor still reaps it.
  bool killedBySigkill() const {
    for (int attempt = 0; attempt < 500; ++attempt) {
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | WNOHANG) != 0) return false;
      if (info.si_pid == pid_) return info.si_code == CLD_KILLED && info.si_status == SIGKILL;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  pid_t pid_ = 0;
};

// Copies a harmless long-running program (sleep) under another name.
inline std::filesystem::path programaChamado(const std::filesystem::path& directory, const std::string& name) {
  const auto target = directory / name;
  std::filesystem::copy_file("/bin/sleep", target, std::filesystem::copy_options::overwrite_existing);
  return target;
}

// A program name of this test run's own: no product process running on the
// machine and no other run of these tests can share it.
inline std::string nomeProprio(const std::string& prefixo) { return prefixo + "-" + std::to_string(::getpid()); }

}  // namespace korvo::testing
