#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::platform {

// Asks the system's service manager to start a service, without waiting.
//
// The command is an argument vector to which the service name is appended
// (by default "systemctl start --no-block"); it runs as a new process,
// never through a shell, and is reaped in the background so no zombie is
// left. Its outcome is not looked at.
class ServiceManager {
 public:
  static constexpr std::string_view kDefaultStartCommand = "systemctl start --no-block";

  // `startCommand` is split at blanks into the program and its arguments.
  explicit ServiceManager(std::string_view startCommand);

  // Throws korvo::Error when the command cannot be started at all.
  void requestStart(std::string_view serviceName) const;

  // The name of the installed unit <name>.service, looked up in the folders
  // of `searchPath` (separated by ':') in order: a file of exactly that name
  // first, else one whose name differs only in ASCII letter case. nullopt
  // when none matches.
  static std::optional<std::string> installedUnitName(std::string_view serviceName, std::string_view searchPath);

 private:
  std::vector<std::string> command_;
};

}  // namespace korvo::platform
