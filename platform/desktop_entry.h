#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace korvo::platform {

// A launcher in the freedesktop.org Desktop Entry format (.desktop file), the
// Linux desktops' counterpart of a Windows shell link.
struct DesktopEntry {
  std::string name;               // the launcher's title
  std::filesystem::path program;  // what it runs
  std::string arguments;          // command-line text: split at blanks, "double quotes" group
  std::string workingDirectory;   // empty: the desktop's default
};

// The current user's desktop folder: XDG_DESKTOP_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else ~/Desktop.
// Throws korvo::Error when HOME is not set.
std::filesystem::path userDesktopFolder(const Environment& environment = systemEnvironment());

// The file text of `entry`. Every argument is quoted and escaped for the Exec
// key, so none is read as a field code or split again. Throws korvo::Error
// when a value holds a line break or another control character, which the
// format cannot carry.
std::string desktopEntryText(const DesktopEntry& entry);

// Writes desktopEntryText(entry) to `file` (replacing it; through a temporary
// file, so a reader never sees half of it), executable by its owner, as the
// desktops require before they trust a launcher. Throws korvo::Error naming
// the file on failure.
void writeDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry);

}  // namespace korvo::platform
