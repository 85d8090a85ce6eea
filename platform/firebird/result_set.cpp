/*
 * Stores rows as raw messages back to back in one word array, with blob texts in a second array
 * indexed by row and blob slot. The fetching code takes a buffer from appendRow(), fills it, then
 * sets its blobs or drops the row; a Row later locates the same bytes and hands them to a Field.
 */
#include "platform/firebird/result_set.h"
#include "platform/ascii.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/firebird/client.h"

namespace korvo::platform::firebird {
// The stride rounds up: a message of 13 bytes takes (13 + 7) / 8 = 2 words.
ResultSet::ResultSet(std::vector<Column> columns, unsigned messageLength, CodePage codePage)
    : columns_(std::move(columns)),
      stride_((messageLength + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t)),
      codePage_(codePage) {
  for (auto& column : columns_) {
    if (column.type == SQL_BLOB) column.blobSlot = blobColumns_++;
  }
}

std::size_t ResultSet::columnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (equalsIgnoringAsciiCase(columns_[i].name, name)) return i;
  }
  throw Error("Field '" + std::string(name) + "' not found");
}

// The pointer holds only until the next append, since resizing may move the storage.
unsigned char* ResultSet::appendRow() {
  storage_.resize((rows_ + 1) * stride_);
  blobs_.resize((rows_ + 1) * blobColumns_);
  return reinterpret_cast<unsigned char*>(storage_.data() + rows_++ * stride_);
}

// Needs at least one row, or the unsigned count wraps.
void ResultSet::dropLastRow() {
  --rows_;
  storage_.resize(rows_ * stride_);
  blobs_.resize(rows_ * blobColumns_);
}

void ResultSet::setBlob(std::size_t row, std::size_t slot, std::string value) {
  blobs_[row * blobColumns_ + slot] = std::move(value);
}

const unsigned char* ResultSet::rowData(std::size_t index) const {
  return reinterpret_cast<const unsigned char*>(storage_.data() + index * stride_);
}

Field Row::field(std::string_view name) const { return field(result_->columnIndex(name)); }

Field Row::field(std::size_t column) const {
  const auto& description = result_->columns_.at(column);
  const std::string* blob = nullptr;
  if (description.type == SQL_BLOB) {
    blob = &result_->blobs_[index_ * result_->blobColumns_ + description.blobSlot];
  }
  return Field(description, result_->rowData(index_), blob, result_->codePage_);
}

}  // namespace korvo::platform::firebird
