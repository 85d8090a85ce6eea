/*
 * Tests the low-level JSON output: member names, strings, amounts, dates and the writer that
 * places the commas. The append functions add to a string the caller owns, so small helpers give
 * each call a fresh one and return exactly what was appended. Tables of input and expected text
 * drive most cases, and each failure prints the entry concerned.
 */
#include "documents/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::documents {
namespace {

std::string jsonString(std::string_view utf8) {
  std::string out;
  appendJsonString(out, utf8);
  return out;
}

std::string money(std::string_view text) {
  std::string out;
  appendMoney(out, Money::parse(text));
  return out;
}

// Builds the amount from raw units of one ten-thousandth, so that tests can reach the limits of
// the 64-bit range exactly.
std::string moneyUnits(std::int64_t units) {
  std::string out;
  appendMoney(out, Money::fromUnits(units));
  return out;
}

std::string dateTime(const DateTime& value) {
  std::string out;
  appendDateTime(out, value);
  return out;
}

// For FMCX_GUID the F goes and only the M is lowered, giving mCX_GUID. A next character that is
// already lower case or is an underscore stays as it is.
TEST(MemberName, DropsTheFAndLowersOnlyTheNextLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"FCTF_APE", "cTF_APE"},
      {"FFIL_COD", "fIL_COD"},
      {"FREC_GUID", "rEC_GUID"},
      {"FCrediarioAVencer", "crediarioAVencer"},
      {"FMCX_GUID", "mCX_GUID"},
      {"Fitems", "items"},
      {"F_x", "_x"},
  };
  for (const auto& [field, member] : cases) EXPECT_EQ(memberNameOf(field), member) << field;
}

TEST(JsonString, EscapesEverythingOutsidePrintableAscii) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {"plain text 123", R"("plain text 123")"},
      {"a/b", R"("a\/b")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"caf\xC3\xA9", R"("caf\u00E9")"},  // e with acute accent
      {"\x01\x1F", R"("\u0001\u001F")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"\x7F", "\"\x7F\""},                       // DEL is printable by the rule: above 127 only
      {"\xE2\x82\xAC", R"("\u20AC")"},            // euro sign
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},  // above the basic plane: a surrogate pair
      {"\xEF\xBF\xBF", R"("\uFFFF")"},
      {"a\xFF"
       "b",
       R"("a\uFFFDb")"},                            // not UTF-8
      {"\xC3", R"("\uFFFD")"},                      // cut short
      {"\xC0\xAF", R"("\uFFFD\uFFFD")"},            // overlong solidus
      {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},  // an encoded surrogate
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(jsonString(text), json) << json;
}

TEST(JsonMoney, GeneralFormatWithoutTrailingZeros) {
  // 99999999999.9999 has exactly fifteen significant digits, so it is the longest kind of amount
  // that passes without rounding.
  const std::pair<const char*, const char*> cases[] = {
      {"1234.5", "1234.5"}, {"100", "100"},
      {"0", "0"},           {"-0.75", "-0.75"},
      {"0.0001", "0.0001"}, {"-3.25", "-3.25"},
      {"10.05", "10.05"},   {"-100", "-100"},
      {"0.1", "0.1"},       {"99999999999.9999", "99999999999.9999"},
  };
  for (const auto& [value, json] : cases) EXPECT_EQ(money(value), json) << value;
}

TEST(JsonMoney, KeepsAtMostFifteenSignificantDigits) {
  // 123456789012.3456 has 16 significant digits: the last rounds half away from zero.
  EXPECT_EQ(moneyUnits(1'234'567'890'123'456), "123456789012.346");
  EXPECT_EQ(moneyUnits(-1'234'567'890'123'456), "-123456789012.346");
  // The sixteenth digit is a zero, so nothing is rounded and it is simply dropped.
  EXPECT_EQ(moneyUnits(1'234'567'890'123'450), "123456789012.345");
  // Rounding up would leave Money's range and the text could not be read back.
  EXPECT_EQ(moneyUnits(INT64_MAX), "922337203685477");
  EXPECT_EQ(moneyUnits(INT64_MIN), "-922337203685477");
  // This is 922337203685476.5 and still rounds up, because ...477 fits the range. The next one,
  // ...474.5, becomes ...475, where rounding half to even would give ...474.
  EXPECT_EQ(moneyUnits(9'223'372'036'854'765'000), "922337203685477");
  EXPECT_EQ(moneyUnits(9'223'372'036'854'745'000), "922337203685475");
}

TEST(JsonDateTime, IsoFormWithMillisecondsAndZ) {
  EXPECT_EQ(dateTime(DateTime{}), R"("1899-12-30T00:00:00.000Z")");
  EXPECT_EQ(dateTime({2021, 5, 10, 3, 4, 5, 6}), R"("2021-05-10T03:04:05.006Z")");
  // The year is padded to four digits.
  EXPECT_EQ(dateTime({1, 1, 1, 23, 59, 59, 999}), R"("0001-01-01T23:59:59.999Z")");
  // Only a programming error can make an impossible value; it is written as the zero date.
  EXPECT_EQ(dateTime({2023, 2, 29}), R"("1899-12-30T00:00:00.000Z")");
  // Years 10000 and 0 lie just outside the accepted range of 1 to 9999.
  EXPECT_EQ(dateTime({10000, 1, 1}), R"("1899-12-30T00:00:00.000Z")");
  EXPECT_EQ(dateTime({0, 1, 1}), R"("1899-12-30T00:00:00.000Z")");
}

TEST(JsonWriter, PlacesCommasAndNoWhiteSpace) {
  std::string out;
  // The writer appends to out while it works, so out must outlive it.
  JsonWriter writer(out);
  writer.beginObject();
  // fieldKey() derives the member name, FValor to valor, while key() below writes its text as
  // given.
  writer.fieldKey("FValor");
  writer.integer(-7);
  writer.key("lista");
  writer.beginArray();
  writer.null();
  writer.boolean(true);
  // Empty containers inside an array test the comma state: none after an opening bracket, but one
  // after a nested container has closed, as in {},[],false.
  writer.beginObject();
  writer.endObject();
  writer.beginArray();
  writer.endArray();
  writer.boolean(false);
  writer.endArray();
  writer.fieldKey("FTexto");
  writer.text("");
  writer.endObject();
  EXPECT_EQ(out, R"({"valor":-7,"lista":[null,true,{},[],false],"texto":""})");
}

}  // namespace
}  // namespace korvo::documents
