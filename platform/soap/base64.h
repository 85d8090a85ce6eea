#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::platform::soap {

// xs:base64Binary content: the standard alphabet with '=' padding.
std::string encodeBase64(std::span<const std::uint8_t> bytes);

// Decodes base64Binary text; blanks and line breaks between groups are
// allowed, as XML Schema permits. Nothing for any other malformed text.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace korvo::platform::soap
