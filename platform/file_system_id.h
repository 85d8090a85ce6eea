#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvo::platform {

// A 32-bit identifier of the file system that holds `path` (any file or folder
// on it), the counterpart of a Windows volume serial number: the kernel's
// 64-bit file system id (statvfs f_fsid, derived from the file system's UUID
// on ext4, XFS and btrfs) folded to 32 bits by XOR of its halves. Stable
// across reboots for such file systems; in-memory file systems may report 0.
// Empty when the file system cannot be queried (e.g. the path does not exist).
std::optional<std::uint32_t> fileSystemId(const std::string& path);

}  // namespace korvo::platform
