#include "platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/error.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("korvo-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path write(const std::string& text) {
    auto path = directory_ / std::string(Settings::kFileName);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static EnvironmentLookup environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
      auto it = values.find(name);
      if (it == values.end()) return std::nullopt;
      return it->second;
    };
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

TEST_F(SettingsFile, FileOverridesDefaultsAndEnvironmentOverridesFile) {
  auto path = write(
      "# site settings\n"
      "\n"
      "  remote.user =  caixa  \r\n"
      "remote.password = a=b=c\n"
      "regional.date_separator = \" \"\n"
      "erp.admin_password = from-file\n");
  auto settings = Settings::load(
      path, environment({{"DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD", "from-env"}}));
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
  };
  for (const auto& c : cases) {
    auto path = write(c.text);
    try {
      Settings::load(path, environment({}));
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

TEST_F(SettingsFile, SecretsAreMaskedAndNeverNamedInErrors) {
  Settings settings;
  settings.set(setting::kRemotePassword, "hunter2");
  EXPECT_EQ(settings.printable(setting::kRemotePassword), "********");
  EXPECT_EQ(settings.printable(setting::kRemoteUser), "korvo");
  try {
    settings.integer(setting::kRemotePassword);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos);
  }
}

TEST(SettingsNames, EnvironmentNameIsPrefixedUpperCaseWithUnderscores) {
  EXPECT_EQ(Settings::environmentName("remote.password"), "DAVUDIZEVURAZIDIZ_REMOTE_PASSWORD");
  EXPECT_EQ(Settings::environmentName("regional.date_separator"),
            "DAVUDIZEVURAZIDIZ_REGIONAL_DATE_SEPARATOR");
}

TEST(SettingsNames, UnknownKeysAreErrors) {
  Settings settings;
  EXPECT_THROW(settings.text("no.such.key"), Error);
  EXPECT_THROW(settings.set("no.such.key", "x"), Error);
}

}  // namespace
}  // namespace korvo::platform
