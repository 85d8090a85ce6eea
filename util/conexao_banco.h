#pragma once

#include <span>
#include <string>
#include <string_view>

namespace korvo::util {

// The database file path named by a Firebird connection text of the form
// host[/port]:path, when the host is this machine: "LOCALHOST" (upper case
// only) or one of `localAddresses`, each followed by a port 305x or by no
// port. A text without a recognised host is taken whole as the path (a local
// path); a text with port 305x and another host names no local file: empty.
// Host comparisons are case-sensitive; where several addresses begin the
// text, the longest counts.
std::string databasePathOf(std::string_view conexao, std::span<const std::string> localAddresses);

}  // namespace korvo::util
