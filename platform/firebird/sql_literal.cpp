/*
 * Turns caller text into a quoted SQL literal, after refusing text that could not arrive whole as
 * one.
 */
#include "platform/firebird/sql_literal.h"

#include "platform/error.h"
#include "platform/firebird/code_page.h"
#include "platform/utf8.h"

namespace korvo::platform::firebird {
namespace {

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    // Continuation bytes (10xxxxxx) are skipped, so "é", two bytes, counts once. This is exact
    // only for well-formed text, hence the order of checks in sqlLiteral().
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::string sqlLiteral(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    throw Error("A text with a NUL character cannot be sent to the ERP database");
  }
  if (!isWellFormedUtf8(text)) {
    throw Error("A text that is not valid UTF-8 cannot be sent to the ERP database");
  }
  if (characterCount(text) > kMaxSqlLiteralCharacters) {
    throw Error("A text of more than " + std::to_string(kMaxSqlLiteralCharacters) +
                " characters cannot be sent to the ERP database");
  }
  std::string literal;
  literal.reserve(text.size() + 2);
  literal += '\'';
  // Going byte by byte is enough, as no multi-byte UTF-8 sequence contains a quote byte: O'Neil
  // becomes 'O''Neil'.
  for (char c : text) {
    if (c == '\'') literal += '\'';
    literal += c;
  }
  literal += '\'';
  return literal;
}

}  // namespace korvo::platform::firebird
