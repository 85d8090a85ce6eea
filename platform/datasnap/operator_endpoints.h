#pragma once

#include <functional>
#include <string>

namespace korvo::platform::datasnap {

// What one of the operator's paths answers: status, content type and body.
struct OperatorAnswer {
  unsigned status = 200;
  std::string contentType;
  std::string body;
};

// The operator's paths on the HTTP port, outside the DataSnap URL space and
// the web root: GET /health and GET /metrics. They answer on the network
// thread, so they must not block; that is also what lets /health tell of a
// call pool that is full. An empty function leaves its path to the web root
// (which has nothing there: 404).
//
// Callers on a loopback address need no credentials; from other addresses
// they need the remote credentials, unless `openToNetwork`. Credentials sent
// are always checked: wrong ones are refused even from loopback.
struct OperatorEndpoints {
  std::function<OperatorAnswer()> health;
  std::function<OperatorAnswer()> metrics;
  bool openToNetwork = false;
};

}  // namespace korvo::platform::datasnap
