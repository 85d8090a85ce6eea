// Reads arbitrary bytes as the cloud server's REST reply. The read either
// gives the reply's values or fails with korvo::Error; nothing else may
// leave it, and the values must write out again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/rest_reply.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  for (const unsigned status : {200u, 500u}) {
    try {
      for (const auto& value : korvo::cloud::readRestReply(status, body, "TServerMethods.FindDocument")) {
        (void)value.dump();
      }
    } catch (const korvo::Error&) {
    }
  }
  return 0;
}
