#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/datasnap/server_class.h"
#include "platform/json_depth.h"

// The TCP transport's wire format. DataSnap's own TCP byte format is not
// published, so this module fixes ours (docs/remote-server.md):
//
//   frame   = length payload
//   length  = 4 bytes, unsigned, big-endian: the payload's size in bytes
//   payload = one JSON object in UTF-8
//
// Client messages, in the order of a session:
//   {"connect":{"DSAuthenticationUser":"...","DSAuthenticationPassword":"..."}}
//   {"prepare":{"commandType":"DataSnap.ServerMethod","text":"Class.Method"}}
//   {"execute":{"commandType":"DataSnap.ServerMethod","text":"Class.Method","parameters":["...",...]}}
// Server replies, one per message:
//   {"result":...}  connect: {"session":"<id>"}; prepare: the parameter list,
//                   return value last; execute: [return value] or [] for a procedure
//   {"error":"<message>"}
// A refused connect is answered with an error and the server closes.
namespace korvo::platform::datasnap::tcp_protocol {

inline constexpr std::size_t kLengthBytes = 4;
inline constexpr std::string_view kServerMethodCommand = "DataSnap.ServerMethod";

std::array<unsigned char, kLengthBytes> encodeLength(std::uint32_t length);
std::uint32_t decodeLength(const std::array<unsigned char, kLengthBytes>& bytes);
// The payload with its length in front; throws korvo::Error when too long.
std::string frame(std::string_view payload);

struct ConnectMessage {
  std::string user;
  std::string password;
};
struct PrepareMessage {
  std::string text;
};
struct ExecuteMessage {
  std::string text;
  std::vector<std::string> parameters;
};
using ClientMessage = std::variant<ConnectMessage, PrepareMessage, ExecuteMessage>;

// Throws korvo::Error with a message fit for the caller when malformed, and
// JsonTooDeep (found while parsing) when nested deeper than `maxJsonDepth`.
ClientMessage parseClientMessage(std::string_view payload, std::size_t maxJsonDepth = kDefaultJsonMaxDepth);

std::string connectMessage(std::string_view user, std::string_view password);
std::string prepareMessage(std::string_view text);
std::string executeMessage(std::string_view text, const std::vector<std::string>& parameters);

std::string connectedReply(std::string_view sessionId);
std::string parametersReply(const MethodInfo& method);
std::string resultReply(const MethodResult& result);
std::string errorReply(std::string_view message);

// A server reply as the client reads it: `error` is set for an error reply,
// otherwise `result` holds the JSON text of the result member.
struct Reply {
  bool isError = false;
  std::string error;
  std::string result;
};
// Throws korvo::Error when malformed, JsonTooDeep when nested deeper than
// `maxJsonDepth`.
Reply parseReply(std::string_view payload, std::size_t maxJsonDepth = kDefaultJsonMaxDepth);

// "Class.Method" split at its first dot; throws korvo::Error when it has none.
std::pair<std::string, std::string> splitMethodText(std::string_view text);

}  // namespace korvo::platform::datasnap::tcp_protocol
