#include "platform/net/openssl_reasons.h"

#include <openssl/err.h>

namespace korvo::platform::net {

std::string openSslReasons() {
  std::string reasons;
  while (const auto code = ERR_get_error()) {
    std::string reason;
    if (const char* text = ERR_reason_error_string(code)) {
      reason = text;
    } else {
      char buffer[256];
      ERR_error_string_n(code, buffer, sizeof buffer);
      reason = buffer;
    }
    if (reasons.find(reason) != std::string::npos) continue;
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  }
  return reasons.empty() ? "no reason given" : reasons;
}

}  // namespace korvo::platform::net
