#pragma once

#include <filesystem>

namespace korvo::erp_testing {

// A fresh directory under the system's temporary directory that the Firebird
// server (another user) can create files in; removed with its contents.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace korvo::erp_testing
