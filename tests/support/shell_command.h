#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace korvo::testing {

// What a command run through the shell wrote to standard output (add 2>&1
// for its errors too) and how it ended.
struct ShellResult {
  int exitCode = -1;  // -1: it did not end normally, or could not be started
  std::string output;
};

// Runs `command` with /bin/sh and waits for it; bound its time in the command
// itself (curl --max-time, timeout 10 ...), since the wait has no limit.
inline ShellResult runShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) result.output.append(chunk, got);
  const int status = ::pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace korvo::testing
