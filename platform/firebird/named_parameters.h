#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvo::platform::firebird {

// SQL text whose :NAME parameters were replaced by Firebird's positional '?'
// markers; `names` holds, per marker in order, its name in upper case (a name
// used twice appears twice).
struct PositionalSql {
  std::string text;
  std::vector<std::string> names;
};

// Colons inside string literals, quoted identifiers and comments are left
// alone. A bare '?' outside them is refused with korvo::Error, so that every
// marker has a name.
PositionalSql toPositionalMarkers(std::string_view sql);

}  // namespace korvo::platform::firebird
