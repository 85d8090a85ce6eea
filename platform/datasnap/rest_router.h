#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/json_depth.h"

namespace korvo::platform::datasnap {

// A REST call as the URL and body name it: class and method as the caller
// wrote them (the verb's prefix already applied), inputs in order.
struct RestCall {
  std::string className;
  std::string methodName;
  std::vector<std::string> arguments;
};

struct CloseSessionRequest {};

// A request outside the REST context, for the file dispatcher; `path` is the
// raw URL path without query.
struct FileRequest {
  std::string path;
};

// One of the operator's paths (/health, /metrics). The REST service
// recognises them before routing; routeRequest never returns one.
struct OperatorRequest {
  enum class Endpoint { health, metrics };
  Endpoint endpoint;
};

// A request that cannot be routed; `status` is the HTTP status to answer.
struct RouteError {
  unsigned status;
  std::string message;
};

using Route = std::variant<RestCall, CloseSessionRequest, FileRequest, OperatorRequest, RouteError>;

struct RestContexts {
  std::string dsContext = "datasnap";
  std::string restContext = "rest";
};

// Routes one HTTP request by verb ("GET", "POST", ...), target (path and
// optional query) and body. Pure: no server state, safe from any thread.
//
// URL form: /{dsContext}/{restContext}/{Class}/{Method}/{p1}/{p2}/... Each
// segment is percent-decoded on its own, so %2F stays inside its parameter;
// an empty segment is an empty text; one trailing slash is dropped. GET calls
// Method; POST, PUT and DELETE call updateMethod, acceptMethod and
// cancelMethod unless the method segment is wrapped in double quotes. Inputs
// that follow the URL's come from the body of a POST or PUT: a JSON object
// {"_parameters":[...]} gives several, a JSON string gives its text, any
// other body is one input taken as it is. Inputs are always valid UTF-8.
// A body that is JSON nested deeper than `maxJsonDepth` is refused with 400,
// found while parsing, before anything walks it.
Route routeRequest(std::string_view verb, std::string_view target, std::string_view body,
                   const RestContexts& contexts = {}, std::size_t maxJsonDepth = kDefaultJsonMaxDepth);

// Strict percent-decoding: a '%' must be followed by two hex digits, and the
// result must be valid UTF-8 without NUL. Nothing when either fails.
std::optional<std::string> percentDecode(std::string_view text);
bool isValidUtf8(std::string_view text);

}  // namespace korvo::platform::datasnap
