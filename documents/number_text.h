#pragma once

#include <optional>
#include <string_view>

#include "platform/money.h"

namespace korvo::documents {

// A decimal number text (sign, digits, '.', fraction, exponent, as JSON writes
// numbers) rounded half-to-even to the ten-thousandth; nullopt when the text is
// not a number. A number beyond the range of Money throws korvo::Error.
std::optional<Money> moneyFromNumberText(std::string_view text);

}  // namespace korvo::documents
