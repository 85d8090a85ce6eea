/*
 * Turns a service description into systemd unit text, writes or removes the unit file, and runs
 * systemctl to match. Installing writes the file, then reloads and enables; uninstalling disables,
 * then removes the file and reloads. Where systemd is not running, only the file changes.
 */
#include "platform/systemd_unit.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <system_error>
#include <vector>

#include "platform/error.h"

extern char** environ;

namespace korvo::platform {
namespace {

bool systemdIsRunning() {
  // With the error code, a failed lookup reads as false instead of throwing.
  std::error_code error;
  return std::filesystem::is_directory("/run/systemd/system", error);
}

// Runs systemctl with the arguments and waits; its failure is an error.
void systemctl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "systemctl");
  // The pointers refer into the arguments, which must not change from here until the spawn; the
  // null ends the list.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // Searches PATH and runs no shell, so the arguments need no quoting.
  if (::posix_spawnp(&child, "systemctl", nullptr, nullptr, argv.data(), environ) != 0) {
    throw Error("Cannot run systemctl");
  }
  int status = 0;
  // A signal can interrupt the wait, which is then repeated so that the child's status is not
  // lost.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal counts as failed too, since it has no exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Error("systemctl " + arguments[1] + " failed");
}

}  // namespace

std::string unitFileText(const ServiceUnit& unit) {
  const auto folder = unit.executable.parent_path().string();
  std::string aliases;
  for (const auto& alias : unit.aliases) aliases += "Alias=" + alias + ".service\n";
  const auto watchdog =
      unit.watchdog.count() > 0 ? "WatchdogSec=" + std::to_string(unit.watchdog.count()) + "\n" : std::string();
  // Soft 4096 and hard 8192 give LimitNOFILE=4096:8192; a soft limit of zero leaves the line out,
  // whatever the hard one is.
  const auto openFiles = unit.openFiles.soft > 0 ? "LimitNOFILE=" + std::to_string(unit.openFiles.soft) + ":" +
                                                       std::to_string(unit.openFiles.hard) + "\n"
                                                 : std::string();
  return "[Unit]\n"
         "Description=" +
         unit.description +
         "\n"
         "After=network-online.target firebird3.0.service\n"
         "Wants=network-online.target\n"
         "StartLimitIntervalSec=600\n"
         "StartLimitBurst=5\n"
         "\n"
         "[Service]\n"
         "Type=notify\n"
         "ExecStart=\"" +
         unit.executable.string() +
         "\"\n"
         // systemctl reload: the service re-reads its HTTPS certificate.
         "ExecReload=/bin/kill -HUP $MAINPID\n"
         "WorkingDirectory=" +
         folder +
         "\n"
         "Restart=on-failure\n"
         "RestartSec=5\n"
         "TimeoutStartSec=60\n" +
         watchdog + openFiles +
         "AmbientCapabilities=CAP_NET_BIND_SERVICE\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n" +
         aliases;
}

void installUnit(const std::filesystem::path& directory, const ServiceUnit& unit) {
  const auto path = directory / (unit.name + ".service");
  {
    // The enclosing block closes the file before systemctl looks at it.
    std::ofstream stream(path, std::ios::trunc);
    stream << unitFileText(unit);
    // The flush brings out errors that buffering would hide, such as a full disk; a failed open
    // ends here as well.
    if (!stream.flush()) throw Error("Cannot write " + path.string());
  }
  if (systemdIsRunning()) {
    systemctl({"daemon-reload"});
    systemctl({"enable", unit.name + ".service"});
  }
}

bool uninstallUnit(const std::filesystem::path& directory, const std::string& name) {
  const auto path = directory / (name + ".service");
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return false;
  // A failure here throws with the file still in place, so the call can be repeated.
  if (systemdIsRunning()) systemctl({"disable", name + ".service"});
  std::filesystem::remove(path, error);
  if (error) throw Error("Cannot remove " + path.string() + ": " + error.message());
  if (systemdIsRunning()) systemctl({"daemon-reload"});
  return true;
}

}  // namespace korvo::platform
