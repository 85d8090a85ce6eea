#pragma once

#include <string_view>
#include <vector>

#include "cloud/dbx_command.h"
#include "platform/json_depth.h"

namespace korvo::cloud {

// Reads the reply of a DataSnap REST server-method call: {"result":[...]}
// gives the output values in order. {"error":"..."} (and a session refusal
// {"SessionExpired":"..."}) raise korvo::Error with the server's message as it
// is; any other reply (not JSON, not an object, no result list) raises
// korvo::Error naming `method` and the HTTP status; a body nested deeper than
// `maxJsonDepth` raises JsonTooDeep (a korvo::Error) while it is parsed.
// Never anything else.
std::vector<TDBXValue> readRestReply(unsigned status, std::string_view body, std::string_view method,
                                     std::size_t maxJsonDepth = platform::kDefaultJsonMaxDepth);

}  // namespace korvo::cloud
