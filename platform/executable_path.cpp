/*
 * Asks the kernel's link to the running program for its path, and derives the directory from that.
 */
#include "platform/executable_path.h"

#include <system_error>

#include "platform/error.h"

namespace korvo::platform {

std::filesystem::path executablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw Error("Cannot locate the running executable: " + error.message());
  }
  return path;
}

std::string executableDirectory() {
  auto directory = executablePath().parent_path().string();
  // The root directory already ends in a separator and gets no second one.
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace korvo::platform
