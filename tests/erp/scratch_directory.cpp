#include "tests/erp/scratch_directory.h"

#include <sys/stat.h>

#include "platform/error.h"

namespace korvo::erp_testing {

ScratchDirectory::ScratchDirectory() {
  // The server runs as its own user; the name is unguessable.
  if (::chmod(path().c_str(), 0777) != 0) {
    throw Error("Cannot open " + path().string() + " to the database server");
  }
}

}  // namespace korvo::erp_testing
