#pragma once

// One keep-alive HTTP connection to the remote-method server, as a store's
// program holds it: Basic credentials on the first call, its session
// afterwards. Boost.Asio and Beast stay in rest_session.cpp, out of the test
// files that include this.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/datasnap/test_support.h"

namespace korvo::testing {

class RestSession {
 public:
  struct Answer {
    unsigned status = 0;
    std::string body;
  };

  explicit RestSession(std::uint16_t port);
  ~RestSession();
  RestSession(const RestSession&) = delete;
  RestSession& operator=(const RestSession&) = delete;

  // POSTs `body` as it stands (it need not be valid JSON) to the method.
  Answer post(const std::string& method, const std::string& body);

  // The result text of a call ("" for a procedure). Throws
  // std::runtime_error on anything but a 200 with a result.
  std::string call(const std::string& method, const std::vector<std::string>& arguments);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvo::testing
