/*
 * Writes small files through POSIX calls and identifies their state by size, device, inode and
 * modification time. writeWholeFile returns the open descriptor that appendToFile then extends,
 * and both write through writeAll.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"

namespace korvo::platform {
namespace {

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      // A signal arrived before anything was written; the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept only part of the data, so the loop goes on with the rest.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

FileStamp stampOf(const struct stat& info) {
  return FileStamp{static_cast<std::uintmax_t>(info.st_size), static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) noexcept {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return stampOf(info);
}

std::optional<FileStamp> fileStamp(const FileDescriptor& file) noexcept {
  struct stat info {};
  // An invalid descriptor gives no stamp, just like a failed lookup.
  if (!file || ::fstat(file.get(), &info) != 0) return std::nullopt;
  return stampOf(info);
}

FileDescriptor writeWholeFile(const std::filesystem::path& path, std::string_view data, unsigned mode) noexcept {
  // O_APPEND puts each later write at the current end of the file, even if another process has
  // extended it meanwhile.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC;
  // Made here: exactly `mode`, which the process's umask would otherwise cut.
  FileDescriptor file(::open(path.c_str(), kFlags | O_CREAT | O_EXCL, static_cast<mode_t>(mode)));
  if (file) {
    // fchmod is not subject to the umask, unlike the mode given to open.
    if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) return {};
  } else if (errno == EEXIST) {
    // There already: emptied, with the mode its owner gave it.
    file = FileDescriptor(::open(path.c_str(), kFlags | O_TRUNC));
  }
  if (!file || !writeAll(file.get(), data)) return {};
  return file;
}

bool appendToFile(const FileDescriptor& file, std::string_view data) noexcept {
  return file && writeAll(file.get(), data);
}

void removeFile(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

}  // namespace korvo::platform
