#pragma once

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace korvo {

// The answer of TIntegrador.korvo: the service name and `at` as
// dd/MM/yyyy HH:mm:ss, with the machine's date and time separators in place
// of "/" and ":".
std::string korvoAnswer(const DateTime& at, std::string_view dateSeparator, std::string_view timeSeparator);

}  // namespace korvo
