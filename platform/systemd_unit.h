#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/descriptor_limit.h"

namespace korvo::platform {

struct ServiceUnit {
  std::string name;  // the unit is <name>.service
  std::string description;
  std::filesystem::path executable;
  // Other names of the unit (Alias=, made by `systemctl enable`), such as the
  // name in another letter case that the family's catalogue gives it.
  std::vector<std::string> aliases = {};
  // How long the service may go without reporting progress before systemd
  // kills and restarts it (WatchdogSec=); zero: no watchdog.
  std::chrono::seconds watchdog{0};
  // The descriptors the service may open (LimitNOFILE=soft:hard); zero:
  // systemd's default, a soft limit of 1,024.
  DescriptorLimit openFiles{};
};

// The text of a Type=notify unit that runs the executable from its own
// folder, restarts it after a failure (at most 5 starts in 10 minutes, so a
// start that keeps failing does not loop for ever) and starts it at boot;
// with a watchdog, a service that stops reporting progress counts as failed.
std::string unitFileText(const ServiceUnit& unit);

// Writes <directory>/<name>.service; when systemd is the running init system,
// reloads it and enables the unit. Throws korvo::Error on failure.
void installUnit(const std::filesystem::path& directory, const ServiceUnit& unit);

// Disables and removes the unit; false when there was no unit file.
bool uninstallUnit(const std::filesystem::path& directory, const std::string& name);

}  // namespace korvo::platform
