#pragma once

#include <string>
#include <string_view>

namespace korvo::util {

// The reversible scrambling of short texts that the family's programs use for
// values they keep in files (EncodePWDEx / DecodePWDEx). It hides a text from
// a casual look; it is no protection against anyone who has this code.
//
// Each character (U+0000 to U+00FF) becomes two digits, its low then its high
// nibble, written with a key table that turns right by one after every digit;
// runs of distinct filler characters, which never occur in the key table, go
// before and between the digits.
namespace scrambling {

inline constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Position i stands for the nibble value i. Other programs of the family read
// and write these texts: this value must stay the one they are built with.
inline constexpr std::string_view kKeyTable = "7Q2M9XKC4TF0WHB5";

inline constexpr std::size_t kFillerLength = 20;

// Every character of the table occurs once and belongs to the alphabet.
constexpr bool validKeyTable(std::string_view table) {
  if (table.size() != 16) return false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (kAlphabet.find(table[i]) == std::string_view::npos) return false;
    if (table.find(table[i], i + 1) != std::string_view::npos) return false;
  }
  return true;
}
static_assert(validKeyTable(kKeyTable), "the key table needs 16 distinct characters of the alphabet");

// The characters of the alphabet that are not in the key table, in alphabet order.
std::string fillerCharacters();

// `text` is UTF-8 text of characters U+0000 to U+00FF; a filler run before
// the digits is R(max - min) + min + 1 long, one after each digit
// R(max - min) + min, with R(m) random in 0..m-1 (0 for m = 0). `minimum`
// greater than `maximum` is taken as the two swapped; a negative `minimum`
// counts as 0 and `maximum` as at least `minimum`; a run never exceeds the 20
// filler characters. Throws korvo::Error for text that is not UTF-8 or holds
// a character above U+00FF.
std::string encode(std::string_view text, int minimum, int maximum);

// Keeps only key-table characters of `text` and reads them in pairs. An odd
// count gives kFailure; none gives the empty text. The result is UTF-8.
std::string decode(std::string_view text);

inline constexpr std::string_view kFailure = "\x01";

}  // namespace scrambling
}  // namespace korvo::util
