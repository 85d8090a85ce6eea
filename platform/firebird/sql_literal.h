#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvo::platform::firebird {

// The longest text a Firebird string literal can hold, in characters of the
// ERP's single-byte code page (the server counts bytes; each is one character).
inline constexpr std::size_t kMaxSqlLiteralCharacters = 65535;

// `text` as a Firebird SQL string literal: enclosed in single quotes, every
// single quote inside doubled. Every caller value that goes into the text of an
// ERP query goes through here.
//
// Firebird gives no other character a meaning inside a literal (a backslash is
// an ordinary character), so doubling the quote is all the escaping there is;
// what could still end a literal early is refused with korvo::Error instead:
// a NUL byte (the client library ends the statement text there), text that is
// not valid UTF-8 (a broken sequence could swallow the closing quote when the
// statement is converted to the ERP code page) and text longer than a literal
// may be. The result is UTF-8; the statement converts it at the database edge.
std::string sqlLiteral(std::string_view text);

}  // namespace korvo::platform::firebird
