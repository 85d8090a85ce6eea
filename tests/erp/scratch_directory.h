#pragma once

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace korvo::erp_testing {

// A fresh directory under the system's temporary directory that the Firebird
// server (another user) can create files in; removed with its contents.
class ScratchDirectory {
 public:
  ScratchDirectory();

  const std::filesystem::path& path() const { return directory_.path(); }

 private:
  korvo::testing::TempDir directory_{"korvo-erp-"};
};

}  // namespace korvo::erp_testing
