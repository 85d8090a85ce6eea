#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvo {

// Base64 with the standard alphabet and '=' padding, as HTTP Basic credentials
// and xs:base64Binary both write it.
std::string encodeBase64(std::string_view bytes);
std::string encodeBase64(std::span<const std::uint8_t> bytes);

// Whether blanks and line breaks may stand between the digits: XML Schema
// allows them in base64Binary content, an HTTP header value does not.
enum class Base64Blanks : std::uint8_t { refused, skipped };

// The decoded bytes; nothing for any malformed text (a foreign sign, a final
// group without its padding, a digit after padding).
std::optional<std::string> decodeBase64(std::string_view text, Base64Blanks blanks = Base64Blanks::refused);

}  // namespace korvo
