/*
 * Copies the text byte by byte between two quotes, so it's comes out as 'it''s'.
 */
#include "platform/sqlite_literal.h"

namespace korvo::platform {

std::string sqliteLiteral(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace korvo::platform
