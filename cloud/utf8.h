#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvo::cloud {

// Decodes the well-formed UTF-8 sequence (no overlong forms, no surrogates, at
// most U+10FFFF) that starts at text[at]: its length, or 0 when ill-formed.
std::size_t decodeUtf8(std::string_view text, std::size_t at, unsigned& codePoint);

bool isWellFormedUtf8(std::string_view text);

// The text with every byte that belongs to no well-formed sequence replaced by
// U+FFFD, as the family's programs decode text they receive.
std::string repairUtf8(std::string_view text);

}  // namespace korvo::cloud
