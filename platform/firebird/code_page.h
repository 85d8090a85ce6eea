#pragma once

#include <string>
#include <string_view>

namespace korvo::platform::firebird {

// The 8-bit code page in which a store's ERP programs write text. Our strings
// are UTF-8; text crosses to and from the ERP database in one of these.
enum class CodePage { windows1252, latin1 };

// Accepts the Firebird names (WIN1252, ISO8859_1) and the common ones
// (Windows-1252, ISO-8859-1, Latin-1), in any letter case. Throws korvo::Error.
CodePage parseCodePage(std::string_view name);
std::string_view codePageName(CodePage codePage);

// Every byte has a character: Windows-1252's five unassigned bytes come back as
// the C1 controls of the same value, as Windows itself decodes them.
std::string decodeCodePage(std::string_view bytes, CodePage codePage);

// Throws korvo::Error for text that is not valid UTF-8 or holds a character the
// code page cannot hold; the message names the character, never the whole text.
std::string encodeCodePage(std::string_view utf8, CodePage codePage);

}  // namespace korvo::platform::firebird
