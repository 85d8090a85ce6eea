/*
 * Asks statvfs for the 64-bit id and XORs its halves; for example, 0x0000000500000003 folds to 5 ^
 * 3 = 6.
 */
#include "platform/file_system_id.h"

#include <sys/statvfs.h>

namespace korvo::platform {

std::optional<std::uint32_t> fileSystemId(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  const auto id = static_cast<std::uint64_t>(info.f_fsid);
  return static_cast<std::uint32_t>((id >> 32) ^ (id & 0xFFFFFFFFu));
}

}  // namespace korvo::platform
