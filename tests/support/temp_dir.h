#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace korvo::testing {

// A fresh directory under the system's temporary folder, its name `prefix`
// and six random characters, removed with everything in it when the object
// goes out of scope.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "korvo-test-") {
    auto pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The directory as text ending with a separator.
  std::string withSeparator() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace korvo::testing
