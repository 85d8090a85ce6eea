// Parses arbitrary TCP payloads as client messages and as server replies; a
// message that parses must survive being written back out and parsed again
// unchanged, and a reply either parses or fails with korvo::Error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"

using namespace korvo::platform::datasnap::tcp_protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  try {
    auto message = parseClientMessage(payload);
    if (auto* execute = std::get_if<ExecuteMessage>(&message)) {
      auto again = std::get<ExecuteMessage>(parseClientMessage(executeMessage(execute->text, execute->parameters)));
      if (again.text != execute->text || again.parameters != execute->parameters) std::abort();
    }
  } catch (const korvo::Error&) {
  }
  try {
    (void)parseReply(payload);
  } catch (const korvo::Error&) {
  }
  return 0;
}
