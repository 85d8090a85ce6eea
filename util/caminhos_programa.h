#pragma once

#include <filesystem>
#include <string>

namespace korvo::util {

// The names and folders of a program, derived from the full path of its
// executable. Folders are texts ending in "/", ready to have names appended.
//
// Programs of the family are installed either straight in the product folder
// or each in a folder named after itself under it: the "general" folder is the
// product folder in both layouts, where the family's shared files live.
class ProgramPaths {
 public:
  explicit ProgramPaths(std::filesystem::path executable);

  // File name of the executable ("davudizevurazidiz", "KorvoBackup.exe").
  std::string programFileName() const;
  // The file name with the first occurrence of its extension removed.
  std::string systemName() const;
  // The executable's folder.
  std::string programFolder() const;
  // The parent of the executable's folder when that folder's name is
  // systemName() (ASCII case ignored), else the executable's folder.
  std::string generalPath() const;

 private:
  std::filesystem::path executable_;
};

}  // namespace korvo::util
