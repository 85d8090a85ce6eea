#pragma once

// The parameter message of one statement run: our own description of the
// values (the server converts them to the parameters' types) and their bytes.

#include <string>
#include <vector>

#include "platform/firebird/client.h"
#include "platform/firebird/code_page.h"
#include "platform/firebird/query_state.h"

namespace korvo::platform::firebird {

class InputMessage {
 public:
  // Throws korvo::Error naming the first parameter that has no value.
  InputMessage(const PositionalSql& positional, const QueryState& query, CodePage codePage);

  Firebird::IMessageMetadata* metadata() const { return metadata_.get(); }
  void* data() { return buffer_.empty() ? nullptr : buffer_.data(); }

 private:
  client::Handle<Firebird::IMessageMetadata> metadata_;
  std::vector<std::uint64_t> buffer_;  // 8-byte words keep every value aligned
};

}  // namespace korvo::platform::firebird
