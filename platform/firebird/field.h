#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/firebird/code_page.h"
#include "platform/money.h"

namespace korvo::platform::firebird {

// How one result column is laid out in a fetched row.
struct Column {
  std::string name;
  unsigned type = 0;  // Firebird's SQL_* type, nullability bit removed
  int subType = 0;
  int scale = 0;
  unsigned charSet = 0;
  unsigned length = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
  std::size_t blobSlot = 0;  // for blobs: which of the row's blob texts
};

// One value of a fetched row, read the way the ERP code reads it: a NULL reads
// as empty text, 0, zero money and the zero date-time. Conversions that make
// no sense (a date as money, "abc" as an integer) throw korvo::Error naming the
// column. Valid while its query keeps its rows.
class Field {
 public:
  // A NULL of the given column (what a query without rows answers).
  explicit Field(const Column& column) : column_(&column) {}
  Field(const Column& column, const unsigned char* row, const std::string* blob, CodePage codePage);

  const std::string& name() const { return column_->name; }
  bool isNull() const { return value_ == nullptr; }

  // Text columns as stored (CHAR keeps its trailing blanks) converted to
  // UTF-8 by their character set: UTF8 as it is, WIN1252 and ISO8859_1 from
  // those code pages, NONE and OCTETS from the ERP code page. Numbers in plain
  // decimal ("150.25"), dates as "2024-03-01", timestamps as
  // "2024-03-01 14:05:00" (milliseconds added when not zero).
  std::string asText() const;
  // Whole numbers; a scaled NUMERIC drops its fraction.
  std::int64_t asInteger() const;
  // NUMERIC and DECIMAL of any scale exactly (half-to-even to four decimals).
  Money asMoney() const;
  // DATE at midnight, TIMESTAMP to the millisecond, TIME on the zero date.
  DateTime asDateTime() const;

 private:
  std::string_view storedText() const;
  std::int64_t scaledInteger() const;
  [[noreturn]] void cannotRead(std::string_view as) const;

  const Column* column_;
  const unsigned char* value_ = nullptr;
  const std::string* blob_ = nullptr;
  CodePage codePage_ = CodePage::windows1252;
};

}  // namespace korvo::platform::firebird
