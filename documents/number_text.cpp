/*
 * Converts decimal number text to Money without floating point, so no digit is lost before
 * rounding. Short plain amounts are computed directly as integers. Whatever that path declines is
 * split into sign, digits and exponent, rewritten as plain text with the decimal point moved, and
 * passed to Money::parse.
 */
#include "documents/number_text.h"

#include <string>

#include "platform/error.h"

namespace korvo::documents {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t countDigits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - from;
}

// The common shape, at most 14 whole and 4 decimal digits without exponent,
// read straight into ten-thousandths.
std::optional<Money> plainMoney(std::string_view text) {
  // An empty result here means only that the shape is not the common one, and the caller then
  // tries the general path. A leading '+', an exponent or a fifth decimal all end up there.
  std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
  const auto whole = countDigits(text, at);
  if (whole == 0 || whole > 14) return std::nullopt;  // 14 + 4 digits cannot overflow
  std::int64_t units = 0;
  for (std::size_t i = 0; i < whole; ++i) units = units * 10 + (text[at + i] - '0');
  at += whole;
  std::size_t decimals = 0;
  if (at < text.size() && text[at] == '.') {
    decimals = countDigits(text, at + 1);
    if (decimals == 0 || decimals > 4) return std::nullopt;
    for (std::size_t i = 0; i < decimals; ++i) units = units * 10 + (text[at + 1 + i] - '0');
    at += 1 + decimals;
  }
  if (at != text.size()) return std::nullopt;
  // Scales up for the decimals not given: 12.5 is read as 125 with one decimal, then multiplied by
  // 1000 to 125000 units.
  for (auto i = decimals; i < 4; ++i) units *= 10;
  return Money::fromUnits(text[0] == '-' ? -units : units);
}

}  // namespace

std::optional<Money> moneyFromNumberText(std::string_view text) {
  if (auto plain = plainMoney(text)) return plain;

  // Split into sign, whole digits, fraction digits and exponent.
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const auto whole = text.substr(at, countDigits(text, at));
  at += whole.size();
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    fraction = text.substr(at + 1, countDigits(text, at + 1));
    at += 1 + fraction.size();
  }
  // Either side of the point may lack digits, but not both.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  std::int64_t exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negativeExponent = text[at++] == '-';
    const auto digits = countDigits(text, at);
    if (digits == 0) return std::nullopt;
    for (std::size_t i = 0; i < digits; ++i) {
      exponent = exponent * 10 + (text[at + i] - '0');
      if (exponent > 1'000'000) exponent = 1'000'000;  // far beyond any meaningful shift
    }
    at += digits;
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) return std::nullopt;

  // value = 0.<significant> x 10^scale, with the leading zeros dropped.
  std::string significant;
  significant.reserve(whole.size() + fraction.size());
  significant.append(whole).append(fraction);
  const auto firstNonZero = significant.find_first_not_of('0');
  // Zero is settled before the range checks, so 0e99 gives 0 instead of an error.
  if (firstNonZero == std::string::npos) return Money();
  // For 0.00012e2 the joined digits are 000012, so the scale is 1 - 4 + 2 = -1 and the text below
  // becomes 0.012.
  const auto scale = static_cast<std::int64_t>(whole.size()) - static_cast<std::int64_t>(firstNonZero) + exponent;
  significant.erase(0, firstNonZero);

  // Below 10^-5 everything rounds to 0; from 10^15 on nothing fits a Money.
  if (scale < -5) return Money();
  // A scale of exactly 15 covers amounts from 10^14 up to 10^15, only some of which fit, so those
  // are left to Money::parse.
  if (scale > 15) throw Error("Money value out of range");
  std::string plain = negative ? "-" : "";
  if (scale <= 0) {
    plain.append("0.").append(static_cast<std::size_t>(-scale), '0').append(significant);
  } else {
    const auto wholeDigits = static_cast<std::size_t>(scale);
    // Pads with zeros when the exponent moves the point past the last digit: 12e3 has scale 5 and
    // becomes 12000.
    if (significant.size() < wholeDigits) significant.append(wholeDigits - significant.size(), '0');
    plain.append(significant, 0, wholeDigits).append(".").append(significant, wholeDigits);
  }
  return Money::parse(plain);
}

}  // namespace korvo::documents
