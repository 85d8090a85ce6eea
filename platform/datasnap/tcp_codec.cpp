/*
 * Converts between the transport's messages and their bytes for both ends of a connection. The
 * builders make JSON text through dumpJson, frame puts the length in front, and the receiver
 * decodes the length, reads that many bytes and passes them to parseClientMessage or parseReply.
 * The functions keep no state between calls, and malformed input is reported by throwing.
 */
#include "platform/datasnap/tcp_codec.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/error.h"

namespace korvo::platform::datasnap::tcp_protocol {
namespace {

using nlohmann::json;

// Writes compact JSON and replaces invalid UTF-8 with the replacement character. With the default
// strict handling, one bad byte in a method's result or an error text would throw instead of
// giving a reply.
std::string dumpJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Returns a reference into `object`, which must outlive its use.
const json& member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) throw Error(std::string("Message lacks \"") + name + "\"");
  return *it;
}

std::string textMember(const json& object, const char* name) {
  const auto& value = member(object, name);
  if (!value.is_string()) throw Error(std::string("\"") + name + "\" must be text");
  return value.get<std::string>();
}

// A missing commandType is accepted; one that is present must be the server method text exactly.
void requireServerMethod(const json& body) {
  auto it = body.find("commandType");
  if (it != body.end() && (!it->is_string() || it->get<std::string>() != kServerMethodCommand)) {
    throw Error("Only commands of type DataSnap.ServerMethod are supported");
  }
}

}  // namespace

// Most significant byte first: 258 becomes 0, 0, 1, 2. The casts keep the low eight bits of each
// shifted value.
std::array<unsigned char, kLengthBytes> encodeLength(std::uint32_t length) {
  return {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
          static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
}

// Each byte is widened to 32 unsigned bits before the shift; as a plain int, a first byte of 128
// or more would be shifted into the sign bit. The bytes 0, 0, 1, 2 give 258.
std::uint32_t decodeLength(const std::array<unsigned char, kLengthBytes>& bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

std::string frame(std::string_view payload) {
  // Without this check the cast below would cut the size down, and the receiver would take the
  // rest of the payload for the next frame.
  if (payload.size() > std::numeric_limits<std::uint32_t>::max()) throw Error("Message too long");
  const auto length = encodeLength(static_cast<std::uint32_t>(payload.size()));
  std::string out(length.begin(), length.end());
  out.append(payload);
  return out;
}

ClientMessage parseClientMessage(std::string_view payload, std::size_t maxJsonDepth) {
  const auto message = parseJsonWithDepthLimit(payload, maxJsonDepth);
  if (message.is_discarded() || !message.is_object() || message.size() != 1) {
    throw Error("Malformed message: expected one JSON object with one member");
  }
  // The size check above ensures that this member is the only one, so its key alone decides the
  // kind. Both references point into `message`.
  const auto first = message.begin();
  const std::string& kind = first.key();
  const json& body = first.value();
  if (!body.is_object()) throw Error("Malformed message: \"" + kind + "\" must be an object");
  if (kind == "connect") {
    return ConnectMessage{textMember(body, "DSAuthenticationUser"), textMember(body, "DSAuthenticationPassword")};
  }
  if (kind == "prepare") {
    requireServerMethod(body);
    return PrepareMessage{textMember(body, "text")};
  }
  if (kind == "execute") {
    requireServerMethod(body);
    ExecuteMessage execute{textMember(body, "text"), {}};
    // A missing list counts as no parameters. Whether the number fits the method is not checked
    // here, as the method is not looked up yet.
    if (auto it = body.find("parameters"); it != body.end()) {
      if (!it->is_array()) throw Error("\"parameters\" must be a list");
      for (const auto& value : *it) {
        if (!value.is_string()) throw Error("Every parameter must be text");
        execute.parameters.push_back(value.get<std::string>());
      }
    }
    return execute;
  }
  throw Error("Unknown message \"" + kind + "\"");
}

std::string connectMessage(std::string_view user, std::string_view password) {
  return dumpJson({{"connect", {{"DSAuthenticationUser", user}, {"DSAuthenticationPassword", password}}}});
}

std::string prepareMessage(std::string_view text) {
  return dumpJson({{"prepare", {{"commandType", kServerMethodCommand}, {"text", text}}}});
}

std::string executeMessage(std::string_view text, const std::vector<std::string>& parameters) {
  // `parameters` is a vector and so becomes a JSON array even when empty, unlike the braced pairs
  // around it, which become objects.
  return dumpJson({{"execute", {{"commandType", kServerMethodCommand}, {"text", text}, {"parameters", parameters}}}});
}

std::string connectedReply(std::string_view sessionId) { return dumpJson({{"result", {{"session", sessionId}}}}); }

// A method with one parameter "a" that returns text gives two entries, "a" with direction "in" and
// then "ReturnValue" with "return". A procedure without parameters gives [].
std::string parametersReply(const MethodInfo& method) {
  auto parameters = json::array();
  for (const auto& name : method.parameters) {
    parameters.push_back({{"name", name}, {"direction", "in"}, {"type", "string"}});
  }
  if (method.returnsText) {
    parameters.push_back({{"name", "ReturnValue"}, {"direction", "return"}, {"type", "string"}});
  }
  return dumpJson({{"result", std::move(parameters)}});
}

// A procedure gives {"result":[]} and an empty text gives {"result":[""]}, so the client can tell
// the two apart.
std::string resultReply(const MethodResult& result) {
  auto values = json::array();
  if (result) values.push_back(*result);
  return dumpJson({{"result", std::move(values)}});
}

std::string errorReply(std::string_view message) { return dumpJson({{"error", message}}); }

Reply parseReply(std::string_view payload, std::size_t maxJsonDepth) {
  const auto reply = parseJsonWithDepthLimit(payload, maxJsonDepth);
  if (reply.is_discarded() || !reply.is_object()) throw Error("Malformed reply from the server");
  // An "error" member decides even when "result" is there too, and whatever its type: one that is
  // not text is passed on as its JSON text.
  if (auto it = reply.find("error"); it != reply.end()) {
    return Reply{true, it->is_string() ? it->get<std::string>() : dumpJson(*it), {}};
  }
  auto it = reply.find("result");
  if (it == reply.end()) throw Error("Malformed reply from the server");
  return Reply{false, {}, dumpJson(*it)};
}

// "A.B.C" gives "A" and "B.C". Text with nothing before the first dot or nothing after it, such as
// ".B" or "A.", is refused like text without a dot, so neither half is ever empty.
std::pair<std::string, std::string> splitMethodText(std::string_view text) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
    throw Error("Command text must name Class.Method");
  }
  return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

}  // namespace korvo::platform::datasnap::tcp_protocol
