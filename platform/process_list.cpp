/*
 * Finds running processes through the numeric folders of /proc and resolves each one's exe link to
 * a program path. listProcesses() and single lookups share processExecutable(), so their paths
 * compare equal for the same program.
 */
#include "platform/process_list.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/error.h"

namespace korvo::platform {

std::vector<ProcessEntry> listProcesses() {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator proc("/proc", error);
  if (error) throw Error("Cannot read the process list: " + error.message());

  std::vector<ProcessEntry> processes;
  for (const auto& entry : proc) {
    const auto name = entry.path().filename().string();
    std::uint32_t id = 0;
    auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole name must be a number: "self" fails to parse, and "12ab" stops before its end.
    if (parsed != std::errc{} || end != name.data() + name.size()) continue;

    if (auto executable = processExecutable(id)) processes.push_back({id, std::move(*executable)});
  }
  // Directory iteration promises no order, so the ascending ids come from this sort.
  std::sort(processes.begin(), processes.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return processes;
}

std::optional<std::string> processExecutable(std::uint32_t id) {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
  if (error) return std::nullopt;
  auto path = executable.string();
  constexpr std::string_view kDeleted = " (deleted)";  // the program file was replaced while running
  // The kernel appends this suffix to the link text; "/opt/app (deleted)" is reported as
  // "/opt/app".
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace korvo::platform
