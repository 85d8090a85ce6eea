/*
 * Splits a Basic header value into a user name and password, and separately compares such a pair
 * with the configured one. Parsing decides only whether the text is well formed; authenticate()
 * decides whether the pair matches.
 */
#include "platform/datasnap/authentication_manager.h"
#include "platform/ascii.h"
#include "platform/base64.h"

#include <cstdint>

namespace korvo::platform::datasnap {
namespace {

// Every byte of `expected` is visited whatever `given` holds; a length
// difference only sets a bit in the same accumulator.
bool equalInConstantTime(std::string_view given, std::string_view expected) {
  unsigned difference = given.size() == expected.size() ? 0U : 1U;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Past the end of `given` a zero stands in, which keeps the read in bounds; the length bit
    // still refuses the shorter text.
    const auto g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0U;
    difference |= g ^ static_cast<unsigned char>(expected[i]);
  }
  return difference == 0U;
}

}  // namespace

AuthenticationManager::AuthenticationManager(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {}

bool AuthenticationManager::authenticate(std::string_view user, std::string_view password) const {
  const bool userMatches = equalInConstantTime(user, user_);
  const bool passwordMatches = equalInConstantTime(password, password_);
  // `&` on two finished results, not `&&`: a wrong user name still costs the password comparison.
  return userMatches & passwordMatches;
}

std::optional<Credentials> parseBasicAuthorization(std::string_view headerValue) {
  constexpr std::string_view kScheme = "basic ";
  if (!startsWithIgnoringAsciiCase(headerValue, kScheme)) return std::nullopt;
  std::string_view encoded = headerValue.substr(kScheme.size());
  while (!encoded.empty() && encoded.front() == ' ') encoded.remove_prefix(1);
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  // Blanks are refused by default, hence the trimming above.
  auto decoded = decodeBase64(encoded);
  if (!decoded) return std::nullopt;
  // The first colon divides: "ann:x:y" gives user "ann" and password "x:y".
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

}  // namespace korvo::platform::datasnap
