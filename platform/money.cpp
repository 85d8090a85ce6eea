#include "platform/money.h"

#include <cstdlib>

#include "platform/error.h"

namespace korvo {
namespace {

// Rounds quotient + remainder/divisor half-to-even; divisor > 0, |remainder| < divisor.
std::int64_t roundHalfEven(std::int64_t quotient, std::int64_t remainder, std::int64_t divisor) {
  if (remainder == 0) return quotient;
  auto twice = std::abs(remainder) * 2;  // remainder < divisor <= 10^18: no overflow
  bool awayFromZero = twice > divisor || (twice == divisor && (quotient % 2 != 0));
  if (!awayFromZero) return quotient;
  return remainder > 0 ? quotient + 1 : quotient - 1;
}

constexpr std::int64_t pow10(int exponent) {
  std::int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

}  // namespace

Money Money::fromScaled(std::int64_t value, int scale) {
  if (scale < 0 || scale > 18) throw Error("Unsupported decimal scale " + std::to_string(scale));
  if (scale <= 4) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(value, pow10(4 - scale), &result)) throw Error("Money value out of range");
    return Money(result);
  }
  auto divisor = pow10(scale - 4);
  return Money(roundHalfEven(value / divisor, value % divisor, divisor));
}

Money Money::parse(std::string_view text) {
  auto fail = [&] { return Error("'" + std::string(text) + "' is not a valid amount"); };
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  auto point = rest.find('.');
  auto integral = rest.substr(0, point);
  auto fraction = point == std::string_view::npos ? std::string_view{} : rest.substr(point + 1);
  if (integral.empty() && fraction.empty()) throw fail();

  // Accumulate as a count of 10^-scale with at most 18 fractional digits kept.
  std::int64_t value = 0;
  int scale = 0;
  bool tail = false;  // digits beyond the 18th decimal, only for the half-even tie check
  auto addDigit = [&](char c) {
    if (c < '0' || c > '9') throw fail();
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value)) {
      throw Error("Money value out of range");
    }
  };
  for (char c : integral) addDigit(c);
  for (char c : fraction) {
    if (scale < 18 && value <= INT64_MAX / 10) {
      addDigit(c);
      ++scale;
    } else {
      if (c < '0' || c > '9') throw fail();
      tail = tail || c != '0';
    }
  }
  // Digits beyond the kept ones break an exact tie upwards in magnitude, as the
  // true value does. A kept value of INT64_MAX (ending in 7) is never a tie.
  if (tail && scale > 4 && value < INT64_MAX) value += 1;
  auto money = fromScaled(value, scale);
  return negative ? -money : money;
}

std::string Money::toString() const {
  // Work on the magnitude in unsigned arithmetic so INT64_MIN prints too.
  auto magnitude = units_ < 0 ? 0 - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
  std::string text = std::to_string(magnitude / kScale);
  auto fraction = magnitude % kScale;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction + kScale).substr(1);  // four digits, leading zeros
    digits.erase(digits.find_last_not_of('0') + 1);
    text += '.' + digits;
  }
  return units_ < 0 ? '-' + text : text;
}

Money Money::operator+(Money other) const {
  std::int64_t result = 0;
  if (__builtin_add_overflow(units_, other.units_, &result)) throw Error("Money value out of range");
  return Money(result);
}

Money Money::operator-(Money other) const {
  std::int64_t result = 0;
  if (__builtin_sub_overflow(units_, other.units_, &result)) throw Error("Money value out of range");
  return Money(result);
}

}  // namespace korvo
