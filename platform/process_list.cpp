#include "platform/process_list.h"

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
    if (parsed != std::errc{} || end != name.data() + name.size()) continue;

    auto executable = fs::read_symlink(entry.path() / "exe", error);
    if (error) continue;
    auto path = executable.string();
    constexpr std::string_view kDeleted = " (deleted)";  // the program file was replaced while running
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    processes.push_back({id, std::move(path)});
  }
  std::sort(processes.begin(), processes.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return processes;
}

}  // namespace korvo::platform
