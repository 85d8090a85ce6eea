/*
 * Sorts a reply into output values or an exception, trying the server's own message before the
 * general one. The values are moved out of the parsed reply.
 */
#include "cloud/rest_reply.h"

#include "platform/error.h"

namespace korvo::cloud {
namespace {

std::string messageOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // Bad UTF-8 is replaced, so that writing the message cannot itself throw in place of the
  // server's error.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::vector<TDBXValue> readRestReply(unsigned status, std::string_view body, std::string_view method,
                                     std::size_t maxJsonDepth) {
  const auto malformed = [&] {
    return Error("The cloud server's answer to " + std::string(method) + " is not a DataSnap reply (HTTP status " +
                 std::to_string(status) + ")");
  };
  auto reply = platform::parseJsonWithDepthLimit(body, maxJsonDepth);
  if (reply.is_discarded() || !reply.is_object()) throw malformed();
  // Looked up before the status is tested: status 500 with {"error":"x"} reports x, not the
  // general text.
  if (const auto error = reply.find("error"); error != reply.end()) throw Error(messageOf(*error));
  if (const auto expired = reply.find("SessionExpired"); expired != reply.end()) throw Error(messageOf(*expired));
  const auto result = reply.find("result");
  // An empty result list passes and gives no values; the command checks the count.
  if (status != 200 || result == reply.end() || !result->is_array()) throw malformed();
  std::vector<TDBXValue> values;
  values.reserve(result->size());
  for (auto& value : *result) values.push_back(std::move(value));
  return values;
}

}  // namespace korvo::cloud
