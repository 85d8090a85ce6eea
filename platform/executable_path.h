#pragma once

#include <filesystem>

namespace korvo::platform {

// Where the running program really lies, read from /proc/self/exe; never the
// working directory. Throws korvo::Error when the link cannot be read.
std::filesystem::path executablePath();

// The directory of executablePath(), as text ending with a path separator,
// the form the log writer and the data module append file names to.
std::string executableDirectory();

}  // namespace korvo::platform
