#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvo::testing {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

}  // namespace korvo::testing
