#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace korvo::testing {

// Something at a path where a program expects a small regular file to read
// (its settings file), and the reason the program gives for refusing it.
struct NotRegularFileCase {
  const char* name;
  // Puts the thing at `path`; links point into `directory`.
  void (*make)(const std::filesystem::path& path, const std::filesystem::path& directory);
  const char* reason;
};

// Every kind of thing that is not a regular file, each refused by name.
inline std::vector<NotRegularFileCase> notRegularFileCases() {
  namespace fs = std::filesystem;
  return {
      {"directory", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, "it is a directory"},
      {"dangling link", [](const fs::path& p, const fs::path& d) { fs::create_symlink(d / "nothing", p); },
       "it is a symbolic link to nothing"},
      {"link to a directory", [](const fs::path& p, const fs::path& d) { fs::create_directory_symlink(d, p); },
       "it is a directory"},
      {"FIFO", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "it is not a regular file"},
      {"link to /dev/zero", [](const fs::path& p, const fs::path&) { fs::create_symlink("/dev/zero", p); },
       "it is not a regular file"},
  };
}

}  // namespace korvo::testing
