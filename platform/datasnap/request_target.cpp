#include "platform/datasnap/request_target.h"

#include <array>

#include "platform/ascii.h"

namespace korvo::platform::datasnap {

std::optional<std::string> originForm(std::string_view target) {
  constexpr std::array<std::string_view, 2> kSchemes{"http://", "https://"};
  for (const auto scheme : kSchemes) {
    if (target.size() < scheme.size() || !equalsIgnoringAsciiCase(target.substr(0, scheme.size()), scheme)) continue;
    const auto rest = target.substr(scheme.size());
    // The authority runs to the path or the query; an http address has a host.
    const auto pathStart = rest.find_first_of("/?");
    if (pathStart == 0) return std::nullopt;
    if (pathStart == std::string_view::npos) return std::string("/");
    const auto path = rest.substr(pathStart);
    if (path.front() == '?') return "/" + std::string(path);
    return std::string(path);
  }
  return std::nullopt;
}

}  // namespace korvo::platform::datasnap
