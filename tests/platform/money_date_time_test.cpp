/*
 * Tests two exact value types. Money holds a whole number of ten-thousandths, so sums carry no
 * binary rounding, and extra digits are rounded once, with ties going to the even unit. DateTime
 * converts to and from milliseconds counted from its zero date, including dates before it.
 */
#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/error.h"
#include "platform/money.h"

namespace korvo {
namespace {

TEST(Money, ParsesAndPrintsTheShortestPlainDecimal) {
  struct Case {
    const char* text;
    std::int64_t units;
    const char* printed;
  };
  // Rounding looks at all the dropped digits: 0.00005 is a tie and goes to 0, 0.00015 is a tie
  // between 1 and 2 and goes to 2, but 0.000051 is past the half and gives 1.
  const Case cases[] = {
      {"1234.5", 12'345'000, "1234.5"},
      {"100", 1'000'000, "100"},
      {"0", 0, "0"},
      {"-0.75", -7'500, "-0.75"},
      {"0.0001", 1, "0.0001"},
      {"0.00005", 0, "0"},
      {"0.00015", 2, "0.0002"},
      {"0.000051", 1, "0.0001"},
      {"+2.", 20'000, "2"},
      // The kept digits reach INT64_MAX and more digits follow.
      {"922337203685.477580722", 9'223'372'036'854'776, "922337203685.4776"},
  };
  for (const auto& c : cases) {
    auto money = Money::parse(c.text);
    EXPECT_EQ(money.units(), c.units) << c.text;
    EXPECT_EQ(money.toString(), c.printed) << c.text;
  }
  for (const char* bad : {"", "-", "1,5", "1.2.3", "12x", " 1"}) {
    EXPECT_THROW(Money::parse(bad), Error) << bad;
  }
}

TEST(Money, SumsAreExactAndOverflowIsAnError) {
  EXPECT_EQ(Money::parse("150.25") + Money::parse("49.75"), Money::parse("200"));
  EXPECT_EQ(Money::fromScaled(15025, 2).toString(), "150.25");
  EXPECT_EQ(Money::fromScaled(123456, 6).units(), 1235);  // 0.123456 -> 0.1235
  EXPECT_EQ(Money::fromScaled(250, 6).units(), 2);        // 0.00025: a tie, to the even 0.0002
  EXPECT_EQ(Money::fromScaled(-350, 6).units(), -4);      // -0.00035: a tie, to the even -0.0004
  // The sum throws instead of wrapping round to a negative amount.
  EXPECT_THROW(Money::fromUnits(INT64_MAX) + Money::fromUnits(1), Error);
  // INT64_MIN has no positive counterpart in 64 bits, so printing cannot simply negate the units.
  EXPECT_EQ(Money::fromUnits(INT64_MIN).toString(), "-922337203685477.5808");
}

TEST(DateTime, EpochIsTheZeroDateAndConversionsRoundTrip) {
  EXPECT_EQ(DateTime{}.epochMilliseconds(), 0);
  EXPECT_TRUE(DateTime::fromEpochMilliseconds(0).isZero());
  // The last sample is one millisecond before the zero date, so it checks a negative count. 1600
  // is a leap year because it divides by 400.
  const DateTime samples[] = {
      {2023, 12, 14, 15, 57, 3, 120}, {1600, 2, 29, 0, 0, 0, 0}, {1899, 12, 29, 23, 59, 59, 999}};
  for (const auto& sample : samples) {
    EXPECT_EQ(DateTime::fromEpochMilliseconds(sample.epochMilliseconds()), sample);
  }
  // Day 2 is 1 January 1900, which puts day 0 on 30 December 1899.
  EXPECT_EQ((DateTime{1900, 1, 1}.epochDays()), 2);
  EXPECT_FALSE((DateTime{2023, 2, 29}.isValid()));
  EXPECT_TRUE((DateTime{2024, 2, 29}.isValid()));
}

}  // namespace
}  // namespace korvo
