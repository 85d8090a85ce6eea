/*
 * Checks that encodeBase64 and decodeBase64 undo each other and that malformed text gives an empty
 * optional instead of partial bytes. Fixed pairs pin the text form, and a round trip covers binary
 * input. The Base64Blanks argument matters for blanks alone: the valid and the malformed samples
 * behave the same under both values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base64.h"

namespace korvo {
namespace {

TEST(Base64, KnownValuesBothWays) {
  const std::pair<std::string_view, std::string_view> cases[] = {{"", ""},
                                                                 {"f", "Zg=="},
                                                                 {"fo", "Zm8="},
                                                                 {"foo", "Zm9v"},
                                                                 {"foob", "Zm9vYg=="},
                                                                 {"fooba", "Zm9vYmE="},
                                                                 {"foobar", "Zm9vYmFy"},
                                                                 {"korvo:qelun7362=", "a29ydm86cWVsdW43MzYyPQ=="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(encodeBase64(plain), encoded);
    for (auto blanks : {Base64Blanks::refused, Base64Blanks::skipped}) {
      EXPECT_EQ(decodeBase64(encoded, blanks), std::string(plain));
    }
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  // Lengths 256 down to 252 leave remainders 1, 0, 2, 1, 0 when divided by 3, so endings with two,
  // no and one padding sign are all met.
  for (std::size_t length = 0; length <= 4; ++length) {
    const auto text = bytes.substr(0, bytes.size() - length);
    EXPECT_EQ(decodeBase64(encodeBase64(text)), text) << length;
  }
}

TEST(Base64, BlanksOnlyWhereTheCallerAllowsThemAndMalformedTextRefused) {
  EXPECT_EQ(decodeBase64(" Zm9v\r\nYmFy\n", Base64Blanks::skipped), "foobar");
  // With no second argument blanks are refused, so a caller has to ask for the lenient reading.
  EXPECT_FALSE(decodeBase64(" Zm9v\r\nYmFy\n").has_value());
  EXPECT_FALSE(decodeBase64("Zm9v YmFy").has_value());
  for (std::string_view bad : {"Zg", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "Zm9vY", "Zm=9", "=Zm9"}) {
    for (auto blanks : {Base64Blanks::refused, Base64Blanks::skipped}) {
      EXPECT_FALSE(decodeBase64(bad, blanks).has_value()) << bad;
    }
  }
}

}  // namespace
}  // namespace korvo
