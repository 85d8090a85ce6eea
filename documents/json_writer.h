#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/money.h"

namespace korvo::documents {

// Appends JSON tokens to a string in the one form every program of the family
// reads: no white space, plain ASCII (see appendJsonString), money in general
// format, date-times as yyyy-mm-ddThh:nn:ss.zzzZ. Commas are placed by the
// writer; the caller only has to nest begin/end calls correctly.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();

  // The member name derived from a field name (see memberNameOf), then ':'.
  void fieldKey(std::string_view fieldName);
  // A member name given as is (must need no escapes), then ':'.
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void money(Money value);
  void text(std::string_view utf8);
  void dateTime(const DateTime& value);

 private:
  void separate();

  std::string& out_;
  bool needsComma_ = false;
};

// "FCTF_APE" -> "cTF_APE": the leading F dropped, the next character in lower
// case if it is an ASCII letter.
std::string memberNameOf(std::string_view fieldName);

// A JSON string of UTF-8 text: '"', '\\', '/', BS, TAB, LF, FF and CR as
// two-character escapes; every other character below 32 or above 127 as \uXXXX
// (upper-case hex, UTF-16 code units, so a pair above the basic plane). A byte
// that does not belong to a well-formed UTF-8 sequence is written as \uFFFD.
void appendJsonString(std::string& out, std::string_view utf8);

// Money in general format with at most 15 significant digits, '.' as decimal
// point, no exponent and no trailing zeros: 1234.5, 100, 0, -0.75, 0.0001.
// Excess digits round half away from zero, except where that would write an
// amount beyond Money's range (which could not be read back).
void appendMoney(std::string& out, Money value);

// yyyy-mm-ddThh:nn:ss.zzzZ, the stored value unchanged (no zone conversion).
// A value that is no real date of the years 1 to 9999 gives the zero date.
void appendDateTime(std::string& out, const DateTime& value);

}  // namespace korvo::documents
