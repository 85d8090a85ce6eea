#pragma once

#include <string>
#include <string_view>

namespace korvo::platform {

// RFC 3986: every byte but the unreserved ones (letters, digits, '-', '.',
// '_', '~') as %XX with upper-case digits.
std::string percentEncode(std::string_view text);

}  // namespace korvo::platform
