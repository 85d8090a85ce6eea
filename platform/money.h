#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

// An amount of money as a signed 64-bit count of ten-thousandths, the fixed
// point of the ERP's currency type: sums are exact, 150.25 + 49.75 is 200.
// Arithmetic that would leave the 64-bit range throws korvo::Error.
class Money {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;
  static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }

  // value × 10^-scale (scale 0 to 18, as NUMERIC and DECIMAL columns carry
  // it), rounded half-to-even to four decimals.
  static Money fromScaled(std::int64_t value, int scale);

  // A plain decimal text: optional sign, digits, optional '.' and digits.
  // More than four decimals round half-to-even. Throws korvo::Error otherwise.
  static Money parse(std::string_view text);

  constexpr std::int64_t units() const { return units_; }
  double toDouble() const { return static_cast<double>(units_) / kScale; }

  // Shortest plain decimal: "1234.5", "100", "0", "-0.75", "0.0001".
  std::string toString() const;

  Money operator+(Money other) const;
  Money operator-(Money other) const;
  Money& operator+=(Money other) { return *this = *this + other; }
  Money& operator-=(Money other) { return *this = *this - other; }
  Money operator-() const { return Money() - *this; }

  friend constexpr auto operator<=>(Money, Money) = default;

 private:
  constexpr explicit Money(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

}  // namespace korvo
