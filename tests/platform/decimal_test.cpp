/*
 * Pins which texts parseDecimal accepts for a signed 16-bit and an unsigned 32-bit type; a refusal
 * is an empty optional.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/decimal.h"

namespace korvo {
namespace {

TEST(ParseDecimal, WholeTextWithOneOptionalPlusWithinTheType) {
  struct Case {
    std::string_view text;
    std::optional<std::int16_t> expected;
  };
  // One leading plus is dropped and the rest is read as a number, so "+-7" gives -7 while "++7"
  // fails. Values one past either limit (32768, -32769) are refused, not wrapped.
  const Case cases[] = {
      {"0", 0},       {"+7", 7},  {"-7", -7},   {"32767", 32767}, {"-32768", -32768}, {"32768", {}},
      {"-32769", {}}, {"", {}},   {"+", {}},    {"++7", {}},      {"+-7", -7},        {" 7", {}},
      {"7 ", {}},     {"7a", {}}, {"0x10", {}}, {"1e3", {}},      {"7.0", {}},        {"٣", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseDecimal<std::int16_t>(text), expected) << text;
}

TEST(ParseDecimal, UnsignedTypesRefuseAMinus) {
  EXPECT_EQ(parseDecimal<std::uint32_t>("+4294967295"), 4294967295U);
  EXPECT_FALSE(parseDecimal<std::uint32_t>("-1").has_value());
  EXPECT_FALSE(parseDecimal<std::uint32_t>("4294967296").has_value());
}

}  // namespace
}  // namespace korvo
