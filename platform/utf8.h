#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvo::platform {

// UTF-8 as every part of the system reads it: well-formed sequences only (no
// overlong forms, no surrogates, nothing past U+10FFFF).

// Decodes the sequence that starts at text[at]: its length, or 0 when it is
// ill-formed (codePoint is then left unspecified).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint);

bool isWellFormedUtf8(std::string_view text);

// The text with every byte that belongs to no well-formed sequence replaced by
// U+FFFD, as the family's programs decode text they receive.
std::string repairUtf8(std::string_view text);

// Appends the encoding of a code point (at most U+10FFFF, not a surrogate).
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace korvo::platform
