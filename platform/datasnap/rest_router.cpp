/*
 * Turns verb, target and body into a Route, working only on its arguments. Paths outside the REST
 * context leave early as file requests; the rest is split at its slashes, decoded segment by
 * segment and read as a session close or a call. The REST service routes a request with an empty
 * body to admit it, and again when a body has come, so the body decides only the arguments or a
 * 400, not the kind of request.
 */
#include "platform/datasnap/rest_router.h"
#include "platform/ascii.h"

#include <nlohmann/json.hpp>

#include "platform/datasnap/class_registry.h"
#include "platform/json_depth.h"
#include "platform/utf8.h"

namespace korvo::platform::datasnap {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The segments are views into `path` and live no longer than its text. Empty ones are kept: "a//b"
// gives "a", "" and "b".
std::vector<std::string_view> splitSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      segments.push_back(path.substr(start));
      return segments;
    }
    segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// A string gives its bare text, any other value its JSON text: 5 becomes "5" and null becomes
// "null".
std::string jsonValueAsText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Appends the inputs that travel in the body of a POST or PUT. Throws
// JsonTooDeep for a body nested deeper than `maxJsonDepth`, before anything
// walks it.
void appendBodyArguments(std::string_view body, std::vector<std::string>& arguments, std::size_t maxJsonDepth) {
  // An empty body adds no input; an empty text here would upset the exact parameter count the REST
  // service checks.
  if (body.empty()) return;
  auto parsed = parseJsonWithDepthLimit(body, maxJsonDepth);
  if (!parsed.is_discarded()) {
    // The object must hold this one key and an array; with a second key beside it, the whole body
    // is a single input.
    if (parsed.is_object() && parsed.size() == 1 && parsed.contains("_parameters") &&
        parsed["_parameters"].is_array()) {
      for (const auto& value : parsed["_parameters"]) arguments.push_back(jsonValueAsText(value));
      return;
    }
    if (parsed.is_string()) {
      arguments.push_back(parsed.get<std::string>());
      return;
    }
  }
  // Reached by text that is not JSON and by JSON of another shape, such as a number or a plain
  // array.
  arguments.emplace_back(body);
}

std::string_view verbPrefix(std::string_view verb) {
  if (verb == "POST") return "update";
  if (verb == "PUT") return "accept";
  if (verb == "DELETE") return "cancel";
  return "";
}

}  // namespace

// NUL is well-formed UTF-8, so it needs its own check.
bool isValidUtf8(std::string_view text) { return text.find('\0') == std::string_view::npos && isWellFormedUtf8(text); }

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "a%4" fails here with i = 1 and size 3, while "%41"
    // passes and gives 4 * 16 + 1 = 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Checked on the whole result, since one character may be spread over several escapes, as in
  // %C3%A9.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

Route routeRequest(std::string_view verb, std::string_view target, std::string_view body, const RestContexts& contexts,
                   std::size_t maxJsonDepth) {
  std::string_view path = target.substr(0, target.find('?'));
  if (path.empty() || path.front() != '/') return RouteError{400, "Malformed request target"};

  const std::string restPrefix = "/" + contexts.dsContext + "/" + contexts.restContext;
  // The prefix must end at a slash or at the end of the path, so with the default contexts
  // /datasnap/restore is a file request.
  const bool inRest = path.size() >= restPrefix.size() &&
                      equalsIgnoringAsciiCase(path.substr(0, restPrefix.size()), restPrefix) &&
                      (path.size() == restPrefix.size() || path[restPrefix.size()] == '/');
  if (!inRest) return FileRequest{std::string(path)};

  path.remove_prefix(restPrefix.size());
  if (!path.empty()) path.remove_prefix(1);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return RouteError{404, "No server class and method in the request"};

  const auto raw = splitSegments(path);
  std::vector<std::string> segments;
  segments.reserve(raw.size());
  for (auto segment : raw) {
    auto decoded = percentDecode(segment);
    if (!decoded) return RouteError{400, "Invalid percent-encoding in the request path"};
    segments.push_back(std::move(*decoded));
  }

  // Stock clients close with either form.
  if ((segments.size() == 1 && equalsIgnoringAsciiCase(segments[0], "CloseSession")) ||
      (segments.size() == 2 && equalsIgnoringAsciiCase(segments[0], "DSAdmin") &&
       equalsIgnoringAsciiCase(segments[1], "CloseSession"))) {
    return CloseSessionRequest{};
  }
  if (segments.size() < 2 || segments[0].empty() || segments[1].empty()) {
    return RouteError{404, "No server class and method in the request"};
  }

  // Checked after CloseSession, which is therefore accepted with whatever verb it comes.
  const bool knownVerb = verb == "GET" || verb == "POST" || verb == "PUT" || verb == "DELETE";
  if (!knownVerb) return RouteError{405, "Method " + std::string(verb) + " is not allowed"};

  RestCall call;
  call.className = std::move(segments[0]);
  std::string& method = segments[1];
  // With POST, Echo becomes updateEcho but "Echo" in quotes stays Echo. The size check keeps a
  // lone quote from counting as both ends.
  if (method.size() >= 2 && method.front() == '"' && method.back() == '"') {
    call.methodName = method.substr(1, method.size() - 2);
    if (call.methodName.empty()) return RouteError{404, "No server class and method in the request"};
  } else {
    call.methodName = std::string(verbPrefix(verb)) + method;
  }
  call.arguments.assign(std::make_move_iterator(segments.begin() + 2), std::make_move_iterator(segments.end()));
  if (verb == "POST" || verb == "PUT") {
    // Checked before parsing, because a body that is not JSON becomes an argument as it stands.
    if (!isValidUtf8(body)) return RouteError{400, "Request body is not valid UTF-8 text"};
    try {
      appendBodyArguments(body, call.arguments, maxJsonDepth);
    } catch (const JsonTooDeep& tooDeep) {
      return RouteError{400, "Request body: " + tooDeep.message()};
    }
  }
  return call;
}

}  // namespace korvo::platform::datasnap
