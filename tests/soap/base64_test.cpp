/*
 * Checks base64 encoding and decoding against fixed pairs, then the decoder alone on whitespace
 * and malformed text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/soap/base64.h"

namespace korvo::platform::soap {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, KnownValuesBothWays) {
  // Lengths 0 to 6 cover every remainder modulo 3: "f" needs two padding signs, "fo" one, "foo"
  // none.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(encodeBase64(bytesOf(plain)), encoded);
    EXPECT_EQ(decodeBase64(encoded), bytesOf(plain));
  }
}

TEST(Base64, LineBreaksAreAllowedAndMalformedTextRefused) {
  EXPECT_EQ(decodeBase64(" Zm9v\r\nYmFy\n"), bytesOf("foobar"));
  // In order: padding absent, padding one short, only 6 bits of data, a character outside the
  // alphabet, data after padding, a lone fifth character.
  for (std::string_view bad : {"Zg", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "Zm9vY"}) {
    EXPECT_FALSE(decodeBase64(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace korvo::platform::soap
