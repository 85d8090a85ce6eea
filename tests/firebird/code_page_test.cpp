/*
 * Pins the conversion between UTF-8 and the two single-byte code pages, in both directions. The
 * parameterised cases check that a text encodes to exact bytes and that those bytes decode back to
 * it. The other tests cover the edges: bytes without an assigned character, characters a page
 * cannot hold, input that is not UTF-8, and the spellings of code page names.
 */
#include "platform/firebird/code_page.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/utf8.h"

namespace korvo::platform::firebird {
namespace {

struct CodePageCase {
  std::string utf8;
  std::string windows1252;
};

class Windows1252RoundTrip : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1252RoundTrip, EncodesAndDecodes) {
  const auto& c = GetParam();
  EXPECT_EQ(encodeCodePage(c.utf8, CodePage::windows1252), c.windows1252);
  EXPECT_EQ(decodeCodePage(c.windows1252, CodePage::windows1252), c.utf8);
}

// The literal is broken after \x93 because a hex escape swallows every hex digit that follows, and
// the "a" of "aspas" is one. The last case gives its length, 3, so that the NUL inside does not
// end the string.
INSTANTIATE_TEST_SUITE_P(Texts, Windows1252RoundTrip,
                         ::testing::Values(CodePageCase{"", ""}, CodePageCase{"JOSE", "JOSE"},
                                           CodePageCase{"JOSÉ", "JOS\xC9"}, CodePageCase{"ação", "a\xE7\xE3o"},
                                           CodePageCase{"€ 10", "\x80 10"},
                                           CodePageCase{"“aspas” – ‰ Œ Ÿ",
                                                        "\x93"
                                                        "aspas\x94 \x96 \x89 \x8C \x9F"},
                                           CodePageCase{"ÿ", "\xFF"},
                                           CodePageCase{std::string("a\0b", 3), std::string("a\0b", 3)}));

// Windows-1252 assigns no character to these five bytes. The test fixes only that they survive,
// not what they decode to.
TEST(CodePage, UnassignedWindows1252BytesSurviveARoundTrip) {
  for (char byte : std::string("\x81\x8D\x8F\x90\x9D")) {
    std::string one(1, byte);
    EXPECT_EQ(encodeCodePage(decodeCodePage(one, CodePage::windows1252), CodePage::windows1252), one);
  }
}

// Byte 0x80 is U+0080 here but the euro sign in Windows-1252, which is why Latin-1 has to refuse
// the euro.
TEST(CodePage, Latin1MapsEveryByteToTheSameCodePoint) {
  EXPECT_EQ(decodeCodePage("\x80\xC9", CodePage::latin1), "\u0080É");
  EXPECT_EQ(encodeCodePage("\u0080É", CodePage::latin1), "\x80\xC9");
  EXPECT_THROW(encodeCodePage("€", CodePage::latin1), Error);
}

TEST(CodePage, RefusesCharactersTheCodePageCannotHold) {
  try {
    encodeCodePage("Zoë 日本", CodePage::windows1252);
    FAIL() << "no error";
  } catch (const Error& error) {
    // The ë before it fits in Windows-1252, so the message must name the first character that does
    // not.
    EXPECT_STREQ(error.what(), "The character '日' (U+65E5) cannot be written in code page WIN1252");
  }
}

TEST(CodePage, RefusesTextThatIsNotUtf8) {
  // In order: a cut-off sequence, a lead byte without its continuation, a cut-off three-byte
  // sequence, a surrogate, an overlong form, a value above U+10FFFF, and a byte UTF-8 never uses.
  for (std::string bad : {"\xC3", "\xC3(", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_THROW(encodeCodePage("a" + bad, CodePage::windows1252), Error) << bad;
    EXPECT_FALSE(isWellFormedUtf8(bad));
  }
  EXPECT_TRUE(isWellFormedUtf8("JOSÉ 日本 𝄞"));
}

TEST(CodePage, ParsesTheNamesOperatorsWrite) {
  EXPECT_EQ(parseCodePage("WIN1252"), CodePage::windows1252);
  EXPECT_EQ(parseCodePage("windows-1252"), CodePage::windows1252);
  EXPECT_EQ(parseCodePage("ISO8859_1"), CodePage::latin1);
  EXPECT_EQ(parseCodePage("latin1"), CodePage::latin1);
  EXPECT_THROW(parseCodePage("UTF8"), Error);
}

}  // namespace
}  // namespace korvo::platform::firebird
