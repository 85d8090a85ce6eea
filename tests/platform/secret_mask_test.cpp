/*
 * Tests the masking of secrets in text meant for people to read. A SecretMask is built from a list
 * of secrets plus user and password pairs, or straight from Settings, and apply replaces what it
 * finds. Secrets are looked for in plain and percent-encoded form, and pairs also as Base64 Basic
 * credentials. Short secrets are hidden only where they stand alone, since they may also be part
 * of ordinary words.
 */
#include "platform/secret_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/percent_encoding.h"
#include "platform/settings.h"

namespace korvo::platform {
namespace {

struct MaskCase {
  const char* what;
  std::string text;
  std::string masked;
};

// One short password ("loja"), a long one with characters that travel
// percent-encoded, and the cloud's login, which also travels as Basic credentials.
SecretMask storeMask() { return SecretMask({"loja", "Nuvem Teste/41", "nuvem-teste"}, {{"nuvem", "nuvem-teste"}}); }

TEST(SecretMask, HidesEachFormASecretTravelsInAndOnlyWhereItStandsWhenShort) {
  const auto basic = encodeBase64("nuvem:nuvem-teste");
  // Every replacement is eight asterisks whatever the secret's length, so "loja" and "Nuvem
  // Teste/41" look alike once hidden. Two long secrets side by side give sixteen. The short one is
  // replaced between quotes or before a final full stop, but stays in "lojas", "loja-2" and the
  // file path.
  const MaskCase cases[] = {
      {"a peer that quotes the login", "login failed for nuvem/nuvem-teste", "login failed for nuvem/********"},
      {"an echoed Authorization header", "Authorization: Basic " + basic, "Authorization: Basic ********"},
      {"Basic credentials inside a longer token", "x" + basic + "y", "x********y"},
      {"a percent-encoded query", "GET /q?p=Nuvem%20Teste%2F41&x=1", "GET /q?p=********&x=1"},
      {"a long secret inside a word is still the secret", "Nuvem Teste/41Nuvem Teste/41", "****************"},
      {"a short secret standing as a value", "senha 'loja' recusada", "senha '********' recusada"},
      {"a short secret at a sentence's end", "the password was loja.", "the password was ********."},
      {"a short secret at the text's ends", "loja", "********"},
      {"a short secret inside a path stays: its place would tell it", "/srv/erp/loja.fdb", "/srv/erp/loja.fdb"},
      {"a short secret inside a word stays", "lojas lojinha superloja loja-2", "lojas lojinha superloja loja-2"},
      {"nothing secret", "Servidor WebServiceDodoDodo --> False", "Servidor WebServiceDodoDodo --> False"},
  };
  const auto mask = storeMask();
  for (const auto& c : cases) EXPECT_EQ(mask.apply(c.text), c.masked) << c.what;
}

TEST(SecretMask, FromSettingsHidesEverySecretSettingAndNoOtherValue) {
  Settings settings;
  settings.set(setting::kRemoteUser, "caixa");
  settings.set(setting::kRemotePassword, "Remoto-Segredo-77");
  settings.set(setting::kCloudUser, "nuvem");
  settings.set(setting::kCloudPassword, "Nuvem-Segredo-41");
  const SecretMask mask(settings);
  EXPECT_EQ(mask.apply("caixa Remoto-Segredo-77 nuvem Nuvem-Segredo-41"), "caixa ******** nuvem ********");
  // The user name alone stays readable, yet the encoded pair is hidden whole, because decoding it
  // would give the password back.
  EXPECT_EQ(mask.apply(encodeBase64("caixa:Remoto-Segredo-77")), "********");
  EXPECT_EQ(mask.apply(settings.text(setting::kErpAdminPassword)), "********");  // the built-in default too
}

TEST(SecretMask, EmptyOrMaskLikeSecretsFindNothing) {
  // An empty secret would match at every position, and one made of asterisks would match the mask
  // itself, so both are dropped. A pair with an empty password adds nothing either, which leaves
  // the mask empty.
  const SecretMask mask({"", "*", "********"}, {{"user", ""}});
  EXPECT_TRUE(mask.empty());
  EXPECT_EQ(mask.apply("a * b ******** user:"), "a * b ******** user:");
}

TEST(SecretMask, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
  EXPECT_EQ(percentEncode("aZ09-._~"), "aZ09-._~");
  // Encoding works on bytes, so the two UTF-8 bytes of one accented letter become two escapes,
  // %C3%A9.
  EXPECT_EQ(percentEncode("a b/c@d%\xC3\xA9"), "a%20b%2Fc%40d%25%C3%A9");
}

}  // namespace
}  // namespace korvo::platform
