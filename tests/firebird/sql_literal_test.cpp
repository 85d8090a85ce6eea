/*
 * Checks how text becomes a quoted SQL literal for the ERP database, and which text is refused. A
 * table of pairs feeds one parameterised test that compares whole results, while separate tests
 * cover a NUL byte, broken UTF-8, the length limit and the evenness of quote runs. Refusals are
 * expected as an Error thrown by sqlLiteral itself, so no connection is involved.
 */
#include "platform/firebird/sql_literal.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace korvo::platform::firebird {
namespace {

struct LiteralCase {
  std::string text;
  std::string literal;
};

class SqlLiteralQuoting : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SqlLiteralQuoting, DoublesSingleQuotesOnly) { EXPECT_EQ(sqlLiteral(GetParam().text), GetParam().literal); }

// A backslash is an ordinary character here: a\'b becomes 'a\''b', with the quote doubled and the
// backslash left alone. Empty text still yields a pair of quotes.
INSTANTIATE_TEST_SUITE_P(Texts, SqlLiteralQuoting,
                         ::testing::Values(LiteralCase{"", "''"}, LiteralCase{"12345678909", "'12345678909'"},
                                           LiteralCase{"O'Brien", "'O''Brien'"}, LiteralCase{"'", "''''"},
                                           LiteralCase{"''", "''''''"}, LiteralCase{"\\", "'\\'"},
                                           LiteralCase{"a\\'b", "'a\\''b'"},
                                           LiteralCase{"x' or '1'='1", "'x'' or ''1''=''1'"},
                                           LiteralCase{"'; delete from RECEBER; --", "'''; delete from RECEBER; --'"},
                                           LiteralCase{"JOSÉ \"Zé\"", "'JOSÉ \"Zé\"'"},
                                           LiteralCase{"linha\r\nnova", "'linha\r\nnova'"}));

TEST(SqlLiteral, RefusesNulBytes) {
  try {
    // The explicit length of 14 keeps the bytes after the NUL. Without it the string would end at
    // the NUL and hold only 12.
    sqlLiteral(std::string("12\0' or 1=1 --", 14));
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "A text with a NUL character cannot be sent to the ERP database");
  }
}

TEST(SqlLiteral, RefusesTextThatIsNotUtf8) {
  // A lead byte could otherwise claim the quote that follows it.
  EXPECT_THROW(sqlLiteral("abc\xC3"), Error);
  // E2 80 opens a three-byte character, so a careless decoder would take the quote as its third
  // byte and leave it undoubled.
  EXPECT_THROW(sqlLiteral("\xE2\x80' or 1=1"), Error);
  EXPECT_THROW(sqlLiteral("\xFF"), Error);
}

TEST(SqlLiteral, AcceptsTheLongestLiteralAndRefusesLonger) {
  std::string longest(kMaxSqlLiteralCharacters, 'x');
  // The two extra characters are the enclosing quotes, which do not count towards the limit.
  EXPECT_EQ(sqlLiteral(longest).size(), longest.size() + 2);
  EXPECT_THROW(sqlLiteral(longest + "x"), Error);
  // Counted in characters: two-byte characters up to the same limit are fine.
  std::string accented;
  for (std::size_t i = 0; i < kMaxSqlLiteralCharacters; ++i) accented += "é";
  EXPECT_NO_THROW(sqlLiteral(accented));
}

TEST(SqlLiteral, EveryQuoteOfTheResultIsDoubledOrAnEnd) {
  std::string hostile = "'''a'b''c'";
  auto literal = sqlLiteral(hostile);
  auto inner = literal.substr(1, literal.size() - 2);
  // Inside, quotes come only in runs of even length: none can end the literal.
  std::size_t run = 0;
  // The added x closes the last run, which would otherwise go unchecked because a run is tested
  // only when another character follows it. For this input the inner runs are 6, 2, 4 and 2 quotes
  // long, twice the 3, 1, 2 and 1 of the source.
  for (char c : inner + "x") {
    if (c == '\'') {
      ++run;
    } else {
      EXPECT_EQ(run % 2, 0u) << literal;
      run = 0;
    }
  }
}

}  // namespace
}  // namespace korvo::platform::firebird
