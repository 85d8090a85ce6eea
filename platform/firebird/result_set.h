#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/code_page.h"
#include "platform/firebird/field.h"

namespace korvo::platform::firebird {

class ResultSet;

// One fetched row; valid while its result set lives.
class Row {
 public:
  Row(const ResultSet& result, std::size_t index) : result_(&result), index_(index) {}
  // Column names are matched without regard to case; an unknown name throws
  // korvo::Error.
  Field field(std::string_view name) const;
  Field field(std::size_t column) const;

 private:
  const ResultSet* result_;
  std::size_t index_;
};

// Every row of one query, fetched at once and kept in Firebird's message
// layout; values are converted only when read.
class ResultSet {
 public:
  ResultSet(std::vector<Column> columns, unsigned messageLength, CodePage codePage);

  const std::vector<Column>& columns() const { return columns_; }
  std::size_t size() const { return rows_; }
  bool empty() const { return rows_ == 0; }
  Row row(std::size_t index) const { return Row(*this, index); }

  // The column's index; throws korvo::Error naming it when there is none.
  std::size_t columnIndex(std::string_view name) const;

  // Filling, for the query that fetches: room for one more row, then either
  // keep it (with its blobs) or drop it.
  unsigned char* appendRow();
  void dropLastRow();
  std::size_t blobColumnCount() const { return blobColumns_; }
  void setBlob(std::size_t row, std::size_t slot, std::string value);

 private:
  friend class Row;
  const unsigned char* rowData(std::size_t index) const;

  std::vector<Column> columns_;
  std::size_t stride_;  // a whole number of 8-byte words, so values stay aligned
  std::vector<std::uint64_t> storage_;
  std::size_t rows_ = 0;
  std::size_t blobColumns_ = 0;
  std::vector<std::string> blobs_;
  CodePage codePage_;
};

}  // namespace korvo::platform::firebird
