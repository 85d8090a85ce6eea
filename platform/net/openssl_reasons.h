#pragma once

#include <string>

namespace korvo::platform::net {

// The reasons OpenSSL queued on this thread for its last failure, joined by
// "; ", leaving the queue empty; "no reason given" when it queued none.
std::string openSslReasons();

}  // namespace korvo::platform::net
