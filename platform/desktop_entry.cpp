/*
 * Finds the user's desktop folder and builds and writes launcher files for it. Text passes through
 * two layers of escaping: execArgument quotes each argument for the command line, then stringValue
 * escapes the finished line for the file format. writeDesktopEntry builds the whole text first,
 * writes it to a temporary file beside the target, and renames that into place once its
 * permissions are set.
 */
#include "platform/desktop_entry.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// One value of user-dirs.dirs: "$HOME/..." or an absolute path in double
// quotes, with shell backslash escapes. Anything else is not a valid entry.
std::optional<fs::path> userDirValue(std::string_view quoted, const std::string& home) {
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    // A backslash yields the character after it, except right before the closing quote, where it
    // stands for itself.
    if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
    value += quoted[i];
  }
  constexpr std::string_view kHome = "$HOME";
  if (value == kHome) return fs::path(home);
  if (value.starts_with("$HOME/")) return fs::path(home) / value.substr(kHome.size() + 1);
  if (value.starts_with('/')) return fs::path(value);
  return std::nullopt;
}

void requirePrintable(std::string_view value, std::string_view what) {
  for (char c : value) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative
    // and be refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      throw Error("A desktop launcher's " + std::string(what) + " cannot hold control characters");
    }
  }
}

// String values escape the backslash (and would escape line breaks, refused above).
std::string stringValue(std::string_view value, std::string_view what) {
  requirePrintable(value, what);
  std::string escaped;
  for (char c : value) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Quotes group and are dropped. `started` records that an argument exists even when it has no
// characters, so a "b c" "" gives three arguments: a, b c and an empty one. An unclosed quote runs
// to the end of the text.
std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inQuotes = false;
  bool started = false;
  for (char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      started = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (started) arguments.push_back(std::exchange(current, {}));
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) arguments.push_back(std::move(current));
  return arguments;
}

// An Exec argument in double quotes, with the characters the format reserves
// inside quotes escaped, and '%' doubled so it is never a field code.
std::string execArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

fs::path userDesktopFolder(const Environment& environment) {
  auto variable = [&environment](std::string_view name) -> std::optional<std::string> {
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  };
  const auto home = variable("HOME");
  if (!home || home->empty()) throw Error("Cannot find the user's desktop folder: HOME is not set");

  fs::path configuration = fs::path(*home) / ".config";
  // A relative XDG_CONFIG_HOME is ignored, leaving ~/.config in place.
  if (auto configHome = variable("XDG_CONFIG_HOME"); configHome && configHome->starts_with('/')) {
    configuration = *configHome;
  }
  std::optional<fs::path> desktop;
  std::ifstream dirs(configuration / "user-dirs.dirs");
  // When the file cannot be opened the loop body never runs, and the fallback below applies.
  for (std::string line; std::getline(dirs, line);) {
    const auto text = trim(line);
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    if (!text.starts_with(kKey)) continue;
    // An entry that does not parse leaves an earlier good one standing.
    if (auto value = userDirValue(trim(text.substr(kKey.size())), *home)) desktop = std::move(value);  // last one wins
  }
  return desktop.value_or(fs::path(*home) / "Desktop");
}

std::string desktopEntryText(const DesktopEntry& entry) {
  // Backslashes are escaped here and again by stringValue below: an argument a\b becomes "a\\b"
  // here and "a\\\\b" in the file.
  std::string exec = execArgument(entry.program.string());
  // Checked separately although stringValue checks the whole command again, so that the error
  // names the part at fault.
  requirePrintable(entry.program.string(), "program");
  requirePrintable(entry.arguments, "arguments");
  for (const auto& argument : splitArguments(entry.arguments)) exec += ' ' + execArgument(argument);

  std::ostringstream text;
  text << "[Desktop Entry]\n"
       << "Type=Application\n"
       << "Version=1.0\n"
       << "Name=" << stringValue(entry.name, "name") << '\n'
       << "Exec=" << stringValue(exec, "command") << '\n';
  if (!entry.workingDirectory.empty()) text << "Path=" << stringValue(entry.workingDirectory, "folder") << '\n';
  return text.str();
}

void writeDesktopEntry(const fs::path& file, const DesktopEntry& entry) {
  // Built before any file is touched, so a refused value leaves the disk as it was.
  const auto text = desktopEntryText(entry);
  const auto failed = [&file](const std::string& reason) {
    return Error("Cannot write the desktop launcher " + file.string() + ": " + reason);
  };
  // In the same folder as the target, because a rename cannot cross file systems.
  auto temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw failed("cannot create it");
    out << text;
    // Closing flushes the buffer, so a full disk may only show up in the check after it.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw failed("cannot write it");
    }
  }
  std::error_code error;
  // Set before the rename, so the launcher is already executable when it appears under its final
  // name.
  fs::permissions(temporary,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  error);
  if (!error) fs::rename(temporary, file, error);
  if (error) {
    // A separate code, so the cleanup does not overwrite the reason reported below.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw failed(error.message());
  }
}

}  // namespace korvo::platform
