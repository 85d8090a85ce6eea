#include "tests/erp/scratch_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "platform/error.h"

namespace korvo::erp_testing {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvo-erp-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    throw Error("Cannot create a scratch directory: " + std::system_category().message(errno));
  }
  path_ = pattern;
  // The server runs as its own user; the name is unguessable.
  if (::chmod(path_.c_str(), 0777) != 0) {
    throw Error("Cannot open " + path_.string() + " to the database server");
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace korvo::erp_testing
