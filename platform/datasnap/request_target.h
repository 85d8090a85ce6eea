#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform::datasnap {

// The origin form (path and query) of an absolute-form request target
// ("http://host:port/path?query"), which proxies send and every HTTP/1.1
// server must accept; a missing path is "/". Nothing for any other target
// (origin form, or not an http or https address), which is routed as it is.
std::optional<std::string> originForm(std::string_view target);

}  // namespace korvo::platform::datasnap
