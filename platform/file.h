#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_descriptor.h"

namespace korvo::platform {

// Small whole-file operations for writers that must never raise (the log):
// each answers whether it worked instead of throwing.

// What tells one state of a file on disk from another: a writer that keeps
// the stamp of its last write notices when someone else changed the file.
struct FileStamp {
  std::uintmax_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// nullopt when the file does not exist or cannot be looked at.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path) noexcept;
// The stamp of an open file; comparing it with the path's stamp tells whether
// the path still names this file, unchanged.
std::optional<FileStamp> fileStamp(const FileDescriptor& file) noexcept;

// Makes the file hold exactly `data`, creating it with exactly `mode` (whatever
// the umask) when missing; a file already there keeps its own mode. Keeps it
// open for appending; an invalid descriptor when either failed.
FileDescriptor writeWholeFile(const std::filesystem::path& path, std::string_view data, unsigned mode) noexcept;

// Appends `data` to a file opened by writeWholeFile; false when the write
// failed (part of `data` may then be in the file).
bool appendToFile(const FileDescriptor& file, std::string_view data) noexcept;

void removeFile(const std::filesystem::path& path) noexcept;

}  // namespace korvo::platform
