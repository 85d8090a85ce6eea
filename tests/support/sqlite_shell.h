#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

extern char** environ;

namespace korvo::testing {

// The sqlite3 command-line shell on a database, fed statements through a
// pipe: another program of the store holding the database its own way, or
// one that dies without closing it. Killed and reaped when it goes.
class SqliteShell {
 public:
  explicit SqliteShell(const std::filesystem::path& database) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    platform::FileDescriptor childInput(input[0]);
    platform::FileDescriptor childOutput(output[1]);
    input_ = platform::FileDescriptor(input[1]);
    output_ = platform::FileDescriptor(output[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childInput.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), 2);
    std::string program = "sqlite3";
    std::string path = database.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    const int failed = ::posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start sqlite3");
  }
  ~SqliteShell() { kill(); }
  SqliteShell(const SqliteShell&) = delete;
  SqliteShell& operator=(const SqliteShell&) = delete;

  pid_t pid() const { return pid_; }

  // Runs `statements` and answers what the shell printed for them once it
  // has run them all; throws when it reports an error.
  std::string run(const std::string& statements) {
    const auto marker = "korvo-done-" + std::to_string(++runs_);
    const auto text = statements + "\nSELECT '" + marker + "';\n";
    if (::write(input_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot write to sqlite3");
    }
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (printed.find(marker + "\n") == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("sqlite3 did not answer: " + printed);
      pollfd ready{output_.get(), POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const auto got = ::read(output_.get(), buffer, sizeof buffer);
      if (got <= 0) throw std::runtime_error("sqlite3 ended: " + printed);
      printed.append(buffer, static_cast<std::size_t>(got));
    }
    printed.resize(printed.find(marker + "\n"));
    if (printed.find("Error") != std::string::npos) throw std::runtime_error("sqlite3: " + printed);
    return printed;
  }

  // Ends the shell as a program ends normally: it closes the database.
  void close() {
    if (pid_ <= 0) return;
    input_.reset();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // Ends the shell as a crash would: nothing is closed or cleaned up.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int runs_ = 0;
  platform::FileDescriptor input_;
  platform::FileDescriptor output_;
};

}  // namespace korvo::testing
