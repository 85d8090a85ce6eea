/*
 * Checks a registry kept below a root directory and addressed by backslash-separated key paths.
 * Opening or deleting a key that does not exist reports so without an error, and opening leaves
 * the disk alone. Key paths and value names that could lead elsewhere are refused with an Error.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

constexpr const char* kChave = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\KorvoDavudizevuRazidiz";

TEST(Registry, OpenNeverCreatesAndValuesReadBack) {
  korvo::testing::TempDir dir;
  Registry registry(dir.path());
  EXPECT_FALSE(registry.openKey(kChave).has_value());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "HKEY_LOCAL_MACHINE"));

  registry.createKey(kChave).writeString("Description", "versão 1");
  auto chave = registry.openKey(kChave);
  ASSERT_TRUE(chave.has_value());
  EXPECT_EQ(chave->readString("Description"), "versão 1");
  EXPECT_FALSE(chave->readString("Outro").has_value());

  EXPECT_TRUE(registry.deleteKey(kChave));
  EXPECT_FALSE(registry.openKey(kChave).has_value());
  EXPECT_FALSE(registry.deleteKey(kChave));
}

TEST(Registry, PathsCannotLeaveTheRoot) {
  korvo::testing::TempDir dir;
  Registry registry(dir.path() / "raiz");
  // In turn: parent steps, a slash inside a name, an empty name and a dot; each would change which
  // folder the path means.
  for (const char* caminho : {"HKLM\\..\\..\\etc", "HKLM\\a/b", "HKLM\\\\x", "HKLM\\.\\x"}) {
    EXPECT_THROW(registry.createKey(caminho), Error) << caminho;
  }
  auto chave = registry.createKey("HKLM\\ok");
  EXPECT_THROW(chave.writeString("../fora", "x"), Error);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "fora"));
}

}  // namespace
}  // namespace korvo::platform
