/*
 * Tests the two readers that turn text into values: moneyFromNumberText() for amounts and
 * parseIso8601() for dates. The amount reader has three outcomes: a value, nullopt for text that
 * is not a number, and an Error for a number outside Money's range. The date reader throws an
 * Error for whatever it cannot accept.
 */
#include <gtest/gtest.h>

#include <optional>

#include "documents/iso8601.h"
#include "documents/number_text.h"
#include "platform/error.h"

namespace korvo::documents {
namespace {

TEST(MoneyFromNumberText, ReadsJsonNumbersToTheTenThousandthHalfToEven) {
  // The second column is in ten-thousandths. 0.00005 is half a unit and goes to the even 0,
  // 0.00015 is 1.5 units and goes to 2, and 0.000250001 is just above 2.5 and so goes to 3.
  // Extreme exponents are no error when the result is zero, as in 1e-99999999 and 0e99999.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"10.5", 105'000},
      {"0", 0},
      {"-0", 0},
      {"-0.75", -7'500},
      {"0.0001", 1},
      {"0.00005", 0},
      {"0.00015", 2},
      {"0.000250001", 3},
      {"1e2", 1'000'000},
      {"1.5E-3", 15},
      {"-2.5e+1", -250'000},
      {"1e-5", 0},
      {"1e-99999999", 0},
      {"0e99999", 0},
      {"123456789012345", 1'234'567'890'123'450'000},
      {"+7", 70'000},
      {"5.", 50'000},
      {".5", 5'000},
      {"0.00000000000000000000000001", 0},
      {"12345678901234.56785", 123'456'789'012'345'678},
      {"00012", 120'000},
  };
  for (const auto& [text, units] : cases) {
    auto money = moneyFromNumberText(text);
    // ASSERT stops the test here, because the next line would otherwise dereference an empty
    // optional.
    ASSERT_TRUE(money.has_value()) << text;
    EXPECT_EQ(money->units(), units) << text;
  }
  for (const char* notANumber : {"", "-", ".", "12x", "abc", "1,5", "1e", "1e+", " 1", "1 ", "0x10", "1.2.3", "--1"}) {
    EXPECT_EQ(moneyFromNumberText(notANumber), std::nullopt) << notANumber;
  }
  // 922337203685478 is the first whole amount that no longer fits: times 10000 it exceeds the
  // largest 64-bit integer, 9223372036854775807.
  for (const char* tooLarge : {"1e16", "922337203685478", "-1e300", "99999999999999999999"}) {
    EXPECT_THROW(moneyFromNumberText(tooLarge), Error) << tooLarge;
  }
}

TEST(Iso8601, ReadsDatesAndDateTimesAndAppliesOffsets) {
  // An offset is subtracted to reach UTC, so 22:30 at -03:00 becomes 01:30 on the next day.
  // Without an offset the time is taken as it stands. Fraction digits past the millisecond are
  // cut, not rounded: .123999 gives 123.
  const std::pair<const char*, DateTime> cases[] = {
      {"2021-05-10T00:00:00.000Z", {2021, 5, 10}},
      {"2021-05-10T00:00:00-03:00", {2021, 5, 10, 3}},
      {"2021-05-10T22:30:00-03:00", {2021, 5, 11, 1, 30}},
      {"2021-05-10T01:00:00+02:00", {2021, 5, 9, 23}},
      {"2021-03-01T00:15:00+0030", {2021, 2, 28, 23, 45}},
      {"2020-03-01T00:00:00+01", {2020, 2, 29, 23}},
      {"2021-05-10", {2021, 5, 10}},
      {"20210510", {2021, 5, 10}},
      {"20210510T102030", {2021, 5, 10, 10, 20, 30}},
      {"2021-05-10T10:20", {2021, 5, 10, 10, 20}},
      {"2021-05-10T10", {2021, 5, 10, 10}},
      {"2021-05-10T10:20:30.5", {2021, 5, 10, 10, 20, 30, 500}},
      {"2021-05-10T10:20:30.123999Z", {2021, 5, 10, 10, 20, 30, 123}},
      {"2021-05-10t10:20:30z", {2021, 5, 10, 10, 20, 30}},
      {"1899-12-30T00:00:00.000Z", {}},
      {"0001-01-01T00:00:00Z", {1, 1, 1}},
      {"9999-12-31T23:59:59.999Z", {9999, 12, 31, 23, 59, 59, 999}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseIso8601(text), expected) << text;

  // The last two are valid until the offset is applied, which moves them into year 0 and year
  // 10000. Others mix the dashed and compact forms, or use a space in place of the T.
  for (const char* bad : {"", "2021", "2021-05", "2021-5-10", "10/05/2021", "2021-02-29", "2021-05-10T24:00:00",
                          "2021-05-10T10:60", "2021-05-10 10:00:00", "2021-05-10T10:00:00.Z", "2021-05-10T10:00:00+3",
                          "2021-05-10T10:00:00+24:00", "2021-05-10T10:00:00Zjunk", "2021-0510", "hoje", "0000-01-01",
                          "0001-01-01T00:00:00+00:01", "9999-12-31T23:59:00-00:01"}) {
    EXPECT_THROW(parseIso8601(bad), Error) << bad;
  }
}

}  // namespace
}  // namespace korvo::documents
