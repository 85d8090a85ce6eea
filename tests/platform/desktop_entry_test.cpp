/*
 * Tests two steps of putting a launcher on the user's desktop: finding the folder and producing
 * the entry file. userDesktopFolder works from an Environment passed in, so the tests steer it
 * with a temporary home and never touch the real one. desktopEntryText builds the text and rejects
 * unsafe fields, and writeDesktopEntry puts such an entry on disk.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

Environment ambiente(std::map<std::string, std::string> valores) { return {valores.begin(), valores.end()}; }

class UserDesktopFolder : public ::testing::Test {
 protected:
  // Writes the user-dirs.dirs file into the given configuration folder, creating the folder first
  // because the stream would not.
  void userDirs(const fs::path& pasta, const std::string& text) {
    fs::create_directories(pasta);
    std::ofstream(pasta / "user-dirs.dirs") << text;
  }
  korvo::testing::TempDir home_;
};

TEST_F(UserDesktopFolder, IsDesktopUnderHomeWithoutUserDirs) {
  EXPECT_EQ(userDesktopFolder(ambiente({{"HOME", home_.path().string()}})), home_.path() / "Desktop");
}

TEST_F(UserDesktopFolder, FollowsTheLastValidXdgDesktopDir) {
  // The last line is relative and is skipped, so the line before it wins over Mesa. Its escaped
  // quotes come out as plain quotes in the folder name.
  userDirs(home_.path() / ".config",
           "# written by xdg-user-dirs-update\n"
           "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/\\\"Área\\\" de Trabalho\"\n"
           "XDG_DESKTOP_DIR=\"relativo/ignorado\"\n");
  EXPECT_EQ(userDesktopFolder(ambiente({{"HOME", home_.path().string()}})), home_.path() / "\"Área\" de Trabalho");

  // The .config file from the first half still exists, so this also shows that XDG_CONFIG_HOME
  // takes its place.
  userDirs(home_.path() / "outra", "XDG_DESKTOP_DIR=\"/srv/mesa\"\n");
  EXPECT_EQ(userDesktopFolder(
                ambiente({{"HOME", home_.path().string()}, {"XDG_CONFIG_HOME", (home_.path() / "outra").string()}})),
            fs::path("/srv/mesa"));
}

TEST_F(UserDesktopFolder, NeedsHome) {
  EXPECT_THROW(userDesktopFolder(ambiente({})), Error);
  EXPECT_THROW(userDesktopFolder(ambiente({{"HOME", ""}})), Error);
}

TEST(DesktopEntry, QuotesEveryArgumentSoNoneIsReadAsSomethingElse) {
  // Exec escapes twice, once for the quoted argument and once for the string value. So $HOME gets
  // two backslashes in the file and \d becomes \\\\d, while 50% becomes 50%% to keep it from being
  // read as a field code. Name takes no such quoting.
  const auto text = desktopEntryText({"Backup $1", "/opt/meu prog/bkp", R"(-a "b c" 50% $HOME `x` \d)", "/opt"});
  EXPECT_EQ(text,
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=Backup $1\n"
            R"(Exec="/opt/meu prog/bkp" "-a" "b c" "50%%" "\\$HOME" "\\`x\\`" "\\\\d")"
            "\n"
            "Path=/opt\n");
  // Empty arguments and an empty working folder leave no trace: no trailing "" in Exec and no Path
  // key.
  EXPECT_EQ(desktopEntryText({"X", "/bin/true", "", ""}),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=X\nExec=\"/bin/true\"\n");
}

TEST(DesktopEntry, RefusesLineBreaksThatWouldAddKeys) {
  EXPECT_THROW(desktopEntryText({"X\nExec=/bin/sh", "/bin/true", "", ""}), Error);
  EXPECT_THROW(desktopEntryText({"X", "/bin/true", "a\nb", ""}), Error);
  EXPECT_THROW(desktopEntryText({"X", "/bin/true", "", "/tmp\r"}), Error);
}

TEST(DesktopEntry, WritesAnExecutableFileAndReplacesAnOldOne) {
  korvo::testing::TempDir dir;
  const auto file = dir.path() / "x.desktop";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the entry replaces it.
  std::ofstream(file) << "antigo";
  writeDesktopEntry(file, {"X", "/bin/true", "", ""});
  std::ifstream entrada(file);
  std::string primeira;
  std::getline(entrada, primeira);
  EXPECT_EQ(primeira, "[Desktop Entry]");
  EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(dir.path() / "x.desktop.tmp"));
  EXPECT_THROW(writeDesktopEntry(dir.path() / "ausente" / "x.desktop", {"X", "/bin/true", "", ""}), Error);
}

}  // namespace
}  // namespace korvo::platform
