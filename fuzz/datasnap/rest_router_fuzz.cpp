// Routes arbitrary requests: input is "<verb>\n<target>\n<body>". Checks the
// router's promises, not only that it survives: a routed call has a class and
// a method and inputs that are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/datasnap/rest_router.h"
#include "platform/datasnap/rest_service.h"

using namespace korvo::platform::datasnap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto firstBreak = input.find('\n');
  const auto verb = input.substr(0, firstBreak);
  std::string_view rest = firstBreak == std::string_view::npos ? std::string_view{} : input.substr(firstBreak + 1);
  const auto secondBreak = rest.find('\n');
  const auto target = rest.substr(0, secondBreak);
  const auto body = secondBreak == std::string_view::npos ? std::string_view{} : rest.substr(secondBreak + 1);

  auto route = routeRequest(verb, target, body);
  if (auto* call = std::get_if<RestCall>(&route)) {
    if (call->className.empty() || call->methodName.empty()) std::abort();
    for (const auto& argument : call->arguments) {
      if (!isValidUtf8(argument)) std::abort();
    }
  }
  (void)sessionIdFromPragma(input);
  (void)parseBasicAuthorization(input);
  return 0;
}
