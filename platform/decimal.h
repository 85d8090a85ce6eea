#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace korvo {

// A decimal integer as callers and peers write it: an optional single '+', then
// what std::from_chars reads (a '-' for signed types, digits), nothing around
// it. Empty for anything else and for a value outside Integer; each caller
// words its own refusal.
template <std::integral Integer>
  requires(!std::same_as<Integer, bool>)
std::optional<Integer> parseDecimal(std::string_view text) {
  // from_chars takes no '+' of its own, so "++1" stays refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Integer value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace korvo
