/*
 * Maps backslash-separated key paths to folders under a root and string values to files in them.
 * Each Registry operation goes through folderOf(), which checks every path component, and
 * openKey() and createKey() hand out a RegistryKey bound to the resulting folder. Nothing is
 * cached, so reads and writes go straight to the file system.
 */
#include "platform/registry.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/error.h"

namespace korvo::platform {
namespace {

// The path serves the error message only. A slash would add a folder level, and a NUL would cut
// the file name short in system calls.
void checkName(std::string_view name, std::string_view path) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    throw Error("Invalid registry name '" + std::string(name) + "' in '" + std::string(path) + "'");
  }
}

}  // namespace

std::filesystem::path Registry::folderOf(std::string_view path) const {
  auto folder = root_;
  std::string_view rest = path;
  while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  // "A\B" gives root/A/B. One trailing backslash is accepted, as nothing remains after it, but
  // "A\\B" has an empty component in the middle and throws.
  while (!rest.empty()) {
    const auto separator = rest.find('\\');
    const auto component = rest.substr(0, separator);
    checkName(component, path);
    folder /= std::string(component);
    rest = separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 1);
  }
  return folder;
}

std::optional<RegistryKey> Registry::openKey(std::string_view path) const {
  auto folder = folderOf(path);
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return RegistryKey(std::move(folder));
}

RegistryKey Registry::createKey(std::string_view path) const {
  auto folder = folderOf(path);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Error("Cannot create registry key '" + std::string(path) + "': " + error.message());
  return RegistryKey(std::move(folder));
}

bool Registry::deleteKey(std::string_view path) const {
  const auto folder = folderOf(path);
  std::error_code error;
  // A missing folder is no error for remove_all(); it counts 0 removed, which becomes false.
  const auto removed = std::filesystem::remove_all(folder, error);
  if (error) throw Error("Cannot delete registry key '" + std::string(path) + "': " + error.message());
  return removed > 0;
}

void RegistryKey::writeString(std::string_view name, std::string_view value) const {
  checkName(name, folder_.string());
  // Written beside and renamed over, so a reader never sees half a value.
  const auto target = folder_ / std::string(name);
  // Appended, not `"." + std::string(name)`: GCC 12 reports a false
  // -Wrestrict overlap for that in optimised builds (GCC bug 105329).
  std::string partialName(".");
  partialName.append(name).append(".partial");
  const auto partial = folder_ / partialName;
  {
    // The inner block closes the file before the rename below.
    std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
    stream.write(value.data(), static_cast<std::streamsize>(value.size()));
    // A failed open or write leaves the stream in a failed state, so this one test catches those
    // as well as a failed flush.
    if (!stream.flush()) throw Error("Cannot write registry value '" + std::string(name) + "'");
  }
  std::error_code error;
  std::filesystem::rename(partial, target, error);
  if (error) throw Error("Cannot write registry value '" + std::string(name) + "': " + error.message());
}

std::optional<std::string> RegistryKey::readString(std::string_view name) const {
  checkName(name, folder_.string());
  std::ifstream stream(folder_ / std::string(name), std::ios::binary);
  // A value that is missing and one that cannot be opened both read as empty optional; an empty
  // file gives an empty string.
  if (!stream) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

}  // namespace korvo::platform
