#pragma once

#include <string>
#include <string_view>

namespace korvo::platform {

// `text` as an SQLite string literal: in single quotes, each inner single
// quote doubled. SQLite literals have no other escape, so no text can end it early.
std::string sqliteLiteral(std::string_view text);

}  // namespace korvo::platform
