#include "platform/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/error.h"
#include "tests/support/not_regular_files.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not see each other's files.
    directory_ = fs::temp_directory_path() /
                 ("korvo-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
  }
  // Removes the whole tree, since some tests put things other than a plain file at the settings
  // path.
  void TearDown() override { fs::remove_all(directory_); }

  fs::path write(const std::string& text) {
    auto path = directory_ / std::string(Settings::kFileName);
    // Opening the stream replaces earlier content, so loops can call this once per case. Binary
    // mode keeps "\r\n" as given, and the stream is closed before the path is returned, so a load
    // sees the full text.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static Environment environment(std::map<std::string, std::string> values) { return {values.begin(), values.end()}; }

  // The message of the error that loading throws, or "accepted".
  std::string refusal(const fs::path& path, const Environment& variables) {
    // Turning the outcome into a string lets a table compare accepted and refused cases the same
    // way. Only Error is caught; any other exception escapes and fails the test.
    try {
      Settings::load(path, variables);
      return "accepted";
    } catch (const Error& error) {
      return error.what();
    }
  }

  fs::path directory_;
};

TEST_F(SettingsFile, MissingFileGivesTheBuiltInDefaults) {
  auto settings = Settings::load(directory_ / "absent.conf", environment({}));
  EXPECT_EQ(settings.text(setting::kRemoteUser), "korvo");
  EXPECT_EQ(settings.text(setting::kRemotePassword), "qelun7362=");
  EXPECT_EQ(settings.text(setting::kErpAdminPassword), "vantiroce");
  EXPECT_EQ(settings.text(setting::kErpAlternativeAdminPassword), "quibe8461lorandush");
  EXPECT_EQ(settings.text(setting::kWebServiceToken), "QELUN7362=");
  EXPECT_EQ(settings.text(setting::kDateSeparator), "/");
  EXPECT_EQ(settings.text(setting::kTimeSeparator), ":");
}

TEST_F(SettingsFile, OnlyAnAbsentFileMeansTheDefaults) {
  EXPECT_FALSE(Settings::load(directory_ / "absent.conf", environment({})).fileRead());
  EXPECT_TRUE(Settings::load(write("remote.user = caixa\n"), environment({})).fileRead());
}

// A file that sets nothing leaves the defaults, as a missing one does, and
// says so: the operator may have meant to fill it in.
TEST_F(SettingsFile, AFileThatSetsNothingIsReadAsEmpty) {
  struct Case {
    const char* what;
    std::string text;
    bool empty;
  };
  // Tabs and carriage returns count as blank, and a # still starts a comment after leading spaces.
  const Case cases[] = {
      {"zero bytes", "", true},
      {"blank lines", "\n   \n\t\r\n", true},
      {"comments only", "# remote.user = caixa\n   # the till\n", true},
      {"one setting among comments", "# the till\nremote.user = caixa\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto settings = Settings::load(write(c.text), environment({}));
    EXPECT_TRUE(settings.fileRead());
    EXPECT_EQ(settings.fileEmpty(), c.empty);
    // When nothing is set the default must remain; the last case proves that the same file does
    // take effect once a real line is present.
    EXPECT_EQ(settings.text(setting::kRemoteUser), c.empty ? "korvo" : "caixa");
  }
  // An absent file is not reported as empty, so a caller can tell the two situations apart.
  EXPECT_FALSE(Settings::load(directory_ / "absent.conf", environment({})).fileEmpty());
}

// Whatever stands at the settings path but is not a readable regular file of
// bounded size stops the load with the path and the reason, promptly: falling
// back to the defaults would reopen the service with the published password.
TEST_F(SettingsFile, ThingsThatAreNotARegularFileStopTheLoadWithPathAndReason) {
  const auto path = directory_ / std::string(Settings::kFileName);
  auto cases = korvo::testing::notRegularFileCases();
  // The 2 MiB of # would be one valid comment line, so only the size limit of 1048576 bytes can
  // refuse it.
  cases.push_back({"larger than a settings file can be",
                   [](const fs::path& p, const fs::path&) { std::ofstream(p) << std::string(2 * 1024 * 1024, '#'); },
                   "it is larger than 1048576 bytes"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left something other than a file here, which the next one could
    // not simply write over.
    fs::remove_all(path);
    c.make(path, directory_);
    // The whole message is compared, so path and reason must both be there, word for word.
    EXPECT_EQ(refusal(path, environment({})), "Cannot read the settings file " + path.string() + ": " + c.reason);
  }
  if (::geteuid() != 0) {  // root reads whatever the mode says
    fs::remove_all(path);
    write("remote.user = caixa\n");
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(refusal(path, environment({})), "Cannot read the settings file " + path.string() + ": Permission denied");
  }
}

TEST_F(SettingsFile, FileOverridesDefaultsAndEnvironmentOverridesFile) {
  // Blanks around key and value are trimmed, and so is the carriage return, which leaves "caixa".
  // Quotes protect a value that would otherwise be trimmed away, here a single space as date
  // separator.
  auto path = write(
      "# site settings\n"
      "\n"
      "  remote.user =  caixa  \r\n"
      "remote.password = a=b=c\n"
      "regional.date_separator = \" \"\n"
      "erp.admin_password = from-file\n");
  // This key is set in both places, so the result shows which source wins.
  auto settings = Settings::load(path, environment({{"DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD", "from-env"}}));
  EXPECT_EQ(settings.text(setting::kRemoteUser), "caixa");
  EXPECT_EQ(settings.text(setting::kRemotePassword), "a=b=c");  // only the first '=' separates
  EXPECT_EQ(settings.text(setting::kDateSeparator), " ");
  EXPECT_EQ(settings.text(setting::kErpAdminPassword), "from-env");
}

TEST_F(SettingsFile, MalformedFilesAreRefusedWithFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"remote.user = a\nremote.pasword = x\n", ":2: unknown setting 'remote.pasword'"},
      {"remote.user\n", ":1: expected 'key = value'"},
      {"remote.user = a\n# again\nremote.user = b\n", ":3: setting 'remote.user' is already set on line 1"},
      {"remote.password = \"secret\n", ":1: unterminated quote"},
      {"remote.password = \"\n", ":1: unterminated quote"},
  };
  for (const auto& c : cases) {
    auto path = write(c.text);
    try {
      Settings::load(path, environment({}));
      // Reached only if load did not throw, so a file wrongly accepted fails the test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

TEST_F(SettingsFile, NumbersOutsideTheirRangeStopTheLoadWithFileLineAndKey) {
  struct Case {
    const char* line;
    const char* expected;  // empty: accepted
  };
  // Each range is tested at its edges, such as 1 and 256 against 0 for the threads. A number must
  // fill the whole value, so "16 threads" and "0x50" fail, as do an empty value and one too long
  // for 64 bits. File modes are octal and more than a range: 0644 is 420, between 0600 (384) and
  // 0660 (432), yet it is refused while 0640 passes; it would let other users read the file.
  const Case cases[] = {
      {"remote.call_threads = 100000000", "setting 'remote.call_threads' must be a whole number from 1 to 256"},
      {"remote.call_threads = 0", "setting 'remote.call_threads' must be a whole number from 1 to 256"},
      {"remote.call_threads = 1", ""},
      {"remote.call_threads = 256", ""},
      {"remote.call_threads = 16 threads", "setting 'remote.call_threads' must be a whole number"},
      {"remote.tcp_port = 65536", "setting 'remote.tcp_port' must be a whole number from 0 to 65535"},
      {"remote.tcp_port = 0x50", "setting 'remote.tcp_port' must be a whole number"},
      {"remote.max_body_bytes =", "setting 'remote.max_body_bytes' must be a whole number"},
      {"database.busy_timeout_ms = -1", "setting 'database.busy_timeout_ms' must be a whole number from 0 to"},
      {"database.busy_timeout_ms = 99999999999999999999", "setting 'database.busy_timeout_ms' must be a whole"},
      {"database.file_mode = 0660", ""},
      {"database.file_mode = 0640", ""},
      {"database.file_mode = 0644", "setting 'database.file_mode' must be an octal file mode from 0600 to 0660"},
      {"database.file_mode = 0400", "setting 'database.file_mode' must be an octal file mode"},
      {"database.file_mode = 0689", "setting 'database.file_mode' must be an octal file mode"},
  };
  for (const auto& c : cases) {
    const auto path = write(std::string("# site\nremote.user = caixa\n") + c.line + "\n");
    const auto answer = refusal(path, environment({}));
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(answer, "accepted") << c.line;
    } else {
      EXPECT_NE(answer.find(path.string() + ":3: " + c.expected), std::string::npos) << c.line << " -> " << answer;
    }
  }
}

TEST_F(SettingsFile, TheEnvironmentIsCheckedLikeTheFileAndNamesTheVariable) {
  struct Case {
    std::map<std::string, std::string> variables;
    const char* expected;  // empty: accepted
  };
  // A name belongs to this program only if it starts with the exact upper-case prefix, underscore
  // included. Such a name must match a setting, so a typing error stops the load instead of being
  // ignored.
  const Case cases[] = {
      {{{"DAVUDIZEVURAZIDIZ_REMOTE_PASWORD", "x"}},
       "environment variable DAVUDIZEVURAZIDIZ_REMOTE_PASWORD: names no setting"},
      {{{"DAVUDIZEVURAZIDIZ_", "x"}}, "environment variable DAVUDIZEVURAZIDIZ_: names no setting"},
      {{{"DAVUDIZEVURAZIDIZ_REMOTE_CALL_THREADS", "100000000"}},
       "environment variable DAVUDIZEVURAZIDIZ_REMOTE_CALL_THREADS: setting 'remote.call_threads' must be"},
      // Other programs' variables, and ours in another case, are not ours to judge.
      {{{"PATH", "/bin"}, {"davudizevurazidiz_remote_pasword", "x"}, {"DAVUDIZEVURAZIDIZREMOTE", "x"}}, ""},
      {{{"DAVUDIZEVURAZIDIZ_REMOTE_PASSWORD", "x"}, {"DAVUDIZEVURAZIDIZ_REMOTE_CALL_THREADS", "8"}}, ""},
  };
  for (const auto& c : cases) {
    // The file is absent, so a refusal can only come from the variables.
    const auto answer = refusal(directory_ / "absent.conf", environment(c.variables));
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(answer, "accepted") << c.variables.begin()->first;
    } else {
      EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
    }
  }
  // Being accepted is not enough: this checks that the value from the variable really replaces the
  // default.
  auto settings =
      Settings::load(directory_ / "absent.conf", environment({{"DAVUDIZEVURAZIDIZ_REMOTE_CALL_THREADS", "8"}}));
  EXPECT_EQ(settings.integer(setting::kRemoteCallThreads), 8);
}

TEST(SettingsRanges, EveryDefaultIsAcceptedAndSetChecksLikeLoad) {
  Settings settings;
  for (const auto& definition : Settings::definitions()) {
    // Defaults pass through the same check as a user's value, so a new definition whose default
    // breaks its own rule fails here.
    EXPECT_NO_THROW(settings.set(definition.key, std::string(definition.defaultValue))) << definition.key;
    if (definition.kind == SettingKind::integer) {
      EXPECT_LE(definition.minimum, definition.maximum) << definition.key;
      // Going one past the maximum must throw, which requires each integer setting's maximum to be
      // lower than the largest value of its type.
      EXPECT_THROW(settings.set(definition.key, std::to_string(definition.maximum + 1)), Error) << definition.key;
    }
  }
  EXPECT_EQ(settings.fileMode(setting::kDatabaseFileMode), 0600u);
  // The digits are read as octal even without a leading zero: "660" is 0660, which is 432 and not
  // 660.
  settings.set(setting::kDatabaseFileMode, "660");
  EXPECT_EQ(settings.fileMode(setting::kDatabaseFileMode), 0660u);
}

TEST(SettingsRanges, TheSystemEnvironmentIsReadWhole) {
  ::setenv("KORVO_SETTINGS_TEST_VARIABLE", "a=b", 1);
  // The variable is removed again before the checks, so a failed assertion cannot leave it set for
  // later tests.
  const auto variables = systemEnvironment();
  ::unsetenv("KORVO_SETTINGS_TEST_VARIABLE");
  ASSERT_TRUE(variables.contains("KORVO_SETTINGS_TEST_VARIABLE"));
  // The entry is split at the first equals sign, so the second one stays in the value.
  EXPECT_EQ(variables.at("KORVO_SETTINGS_TEST_VARIABLE"), "a=b");
}

TEST_F(SettingsFile, SecretsAreMaskedAndNeverNamedInErrors) {
  Settings settings;
  settings.set(setting::kRemotePassword, "hunter2");
  EXPECT_EQ(settings.printable(setting::kRemotePassword), "********");
  EXPECT_EQ(settings.printable(setting::kRemoteUser), "korvo");
  try {
    // Asking for a text setting as an integer throws, and an error text can end up in a log, so it
    // must not quote the value.
    settings.integer(setting::kRemotePassword);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos);
  }
}

// Beside the program first, then the system folder (where the package puts
// it); what is beside the program wins even when it cannot be read, so that
// the load reports it instead of passing it over.
TEST_F(SettingsFile, TheFileBesideTheProgramComesFirstThenTheSystemFolder) {
  const auto program = directory_ / "opt";
  const auto system = directory_ / "etc";
  fs::create_directories(program);
  fs::create_directories(system);
  const auto beside = program / std::string(Settings::kFileName);
  const auto packaged = system / std::string(Settings::kFileName);
  EXPECT_EQ(Settings::locate(program, system), beside) << "neither: the one beside, absent";
  std::ofstream(packaged) << "remote.tcp_port = 2112\n";
  EXPECT_EQ(Settings::locate(program, system), packaged);
  EXPECT_EQ(Settings::load(Settings::locate(program, system), {}).text(setting::kRemoteTcpPort), "2112");
  fs::create_symlink(directory_ / "gone.conf", beside);
  EXPECT_EQ(Settings::locate(program, system), beside) << "a dangling link beside the program";
  fs::remove(beside);
  std::ofstream(beside) << "remote.tcp_port = 2111\n";
  EXPECT_EQ(Settings::locate(program, system), beside);
  EXPECT_EQ(Settings::load(Settings::locate(program, system), {}).file(), beside);
}

TEST(SettingsNames, TheSystemFolderIsEtcKorvoUnlessTheEnvironmentNamesAnother) {
  EXPECT_EQ(Settings::systemFolder({}), fs::path("/etc/korvo"));
  const Environment elsewhere{{std::string(Settings::kSystemFolderVariable), "/srv/loja"}};
  EXPECT_EQ(Settings::systemFolder(elsewhere), fs::path("/srv/loja"));
  // The variable names no setting, and the load does not take it for one.
  EXPECT_NO_THROW(Settings::load("/nonexistent/davudizevurazidiz.conf", elsewhere));
}

// The template sets nothing as it stands, names every key once, and each
// value taken out of its comment is the default again.
TEST_F(SettingsFile, TheCommentedTemplateSetsNothingAndEachLineUncommentedIsTheDefault) {
  const auto text = Settings::commentedTemplate();
  EXPECT_TRUE(Settings::load(write(text), {}).fileEmpty());
  std::string uncommented;
  std::size_t keys = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find(" =");
    if (!line.starts_with("# ") || equals == std::string::npos || line.find(' ', 2) != equals) continue;
    ++keys;
    const auto key = line.substr(2, equals - 2);
    const auto definitions = Settings::definitions();
    const auto definition =
        std::find_if(definitions.begin(), definitions.end(), [&](const SettingDefinition& d) { return d.key == key; });
    ASSERT_NE(definition, definitions.end()) << line;
    if (!definition->secret)
      uncommented += line.substr(2) + "\n";
    else
      EXPECT_EQ(line, "# " + key + " =") << "a secret's value is left to the technician";
  }
  EXPECT_EQ(keys, Settings::definitions().size());
  const auto loaded = Settings::load(write(uncommented), {});
  EXPECT_FALSE(loaded.fileEmpty());
  for (const auto& definition : Settings::definitions()) {
    EXPECT_EQ(loaded.text(definition.key), definition.defaultValue) << definition.key;
  }
}

TEST(SettingsNames, EnvironmentNameIsPrefixedUpperCaseWithUnderscores) {
  // Dots become underscores and existing underscores stay, so two keys that differ only in that
  // would share one variable.
  EXPECT_EQ(Settings::environmentName("remote.password"), "DAVUDIZEVURAZIDIZ_REMOTE_PASSWORD");
  EXPECT_EQ(Settings::environmentName("regional.date_separator"), "DAVUDIZEVURAZIDIZ_REGIONAL_DATE_SEPARATOR");
}

TEST(SettingsNames, UnknownKeysAreErrors) {
  Settings settings;
  // A misspelt key throws on reading as well as on writing, instead of giving an empty value that
  // would hide the mistake.
  EXPECT_THROW(settings.text("no.such.key"), Error);
  EXPECT_THROW(settings.set("no.such.key", "x"), Error);
}

}  // namespace
}  // namespace korvo::platform
