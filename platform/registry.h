#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform {

// A small file-backed key store in place of the Windows registry. A key
// path such as HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\Name is a
// folder under the store's root; each string value is a file in it named
// after the value. Path components may not be empty, "." or "..", nor hold a
// slash, so no key reaches outside the root.
class RegistryKey {
 public:
  // Throws korvo::Error when the value cannot be written.
  void writeString(std::string_view name, std::string_view value) const;
  std::optional<std::string> readString(std::string_view name) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  friend class Registry;
  explicit RegistryKey(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

class Registry {
 public:
  explicit Registry(std::filesystem::path root) : root_(std::move(root)) {}

  // The key when it exists; never creates it.
  std::optional<RegistryKey> openKey(std::string_view path) const;
  // Opens the key, creating it and its parents when missing.
  RegistryKey createKey(std::string_view path) const;
  // Removes the key with its values and sub-keys; false when it did not exist.
  bool deleteKey(std::string_view path) const;

 private:
  std::filesystem::path folderOf(std::string_view path) const;
  std::filesystem::path root_;
};

}  // namespace korvo::platform
