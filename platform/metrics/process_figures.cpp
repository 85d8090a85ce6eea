/*
 * Reads two figures about the running process from /proc: resident memory, converted from pages to
 * bytes, and the number of open descriptors. Either is empty when its source cannot be read.
 */
#include "platform/metrics/process_figures.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace korvo::platform::metrics {

std::optional<std::uint64_t> residentMemoryBytes() {
  // statm: size resident shared ..., in pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  if (!(statm >> size >> resident)) return std::nullopt;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return std::nullopt;
  // With 4096-byte pages, 2560 resident pages give 10485760 bytes.
  return resident * static_cast<std::uint64_t>(pageSize);
}

namespace {
struct CloseDirectory {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};
}  // namespace

std::optional<std::uint64_t> openFileDescriptors() {
  const std::unique_ptr<DIR, CloseDirectory> directory(::opendir("/proc/self/fd"));
  if (!directory) return std::nullopt;
  std::uint64_t count = 0;
  while (const auto* entry = ::readdir(directory.get())) {
    // Skips "." and ".."; the other entries are one per descriptor, including the one opendir
    // holds.
    if (entry->d_name[0] != '.') ++count;
  }
  // The listing's own descriptor is not one of the process's.
  return count > 0 ? count - 1 : 0;
}

}  // namespace korvo::platform::metrics
