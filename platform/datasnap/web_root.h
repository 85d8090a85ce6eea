#pragma once

#include <filesystem>

#include "platform/settings.h"

namespace korvo::platform::datasnap {

// The folder the HTTP service serves files from (setting remote.web_root):
// empty means the folder www beside the executable, and a relative path is
// read beside the executable too; never the working directory, since a
// service started from "/" would publish the whole machine.
std::filesystem::path webRootFrom(const Settings& settings);

}  // namespace korvo::platform::datasnap
