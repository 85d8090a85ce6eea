// JSON nested past the limit, sent to the real server over both transports:
// refused while parsing, never walked (a body of 80,000 levels used to
// overflow the call thread's stack in the argument's dump), and the server
// goes on answering.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/datasnap/tcp_client.h"
#include "platform/datasnap/tcp_codec.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

// `levels` arrays, one inside the other.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A body of two inputs whose first is `levels` deep: the body itself is two
// levels more.
std::string echoBody(std::size_t levels) { return R"({"_parameters":[)" + nested(levels) + R"(,"b"]})"; }

struct Case {
  const char* name;
  std::size_t bodyDepth;
  unsigned status;
};

class JsonNestingOverHttp : public ::testing::Test {
 protected:
  HttpAnswer post(const std::string& body) {
    return httpCall(running_.server.httpPort(), "POST", "/datasnap/rest/TProbe/%22Echo%22/",
                    {{"Authorization", goodCredentials()}}, body);
  }
  RunningServer running_;
};

TEST_F(JsonNestingOverHttp, ABodyDeeperThanTheLimitIsRefusedWith400AndTheServerGoesOn) {
  const Case cases[] = {
      {"at the limit", 64, 200},
      {"one past the limit", 65, 400},
      {"what crashed the process", 80'000, 400},
      {"a million levels", 1'000'000, 400},
  };
  for (const auto& c : cases) {
    const auto answer = post(echoBody(c.bodyDepth - 2));
    EXPECT_EQ(answer.status, c.status) << c.name;
    if (c.status == 400) {
      EXPECT_NE(answer.body.find("nested deeper than 64 levels"), std::string::npos) << c.name << ": " << answer.body;
    } else {
      EXPECT_EQ(nlohmann::json::parse(answer.body)["result"][0], nested(c.bodyDepth - 2) + "|b") << c.name;
    }
  }
  EXPECT_EQ(post(R"({"_parameters":["a","b"]})").status, 200U);
}

TEST(JsonNestingSetting, TheServerTakesItsLimitFromTheSettings) {
  auto settings = loopbackSettings();
  settings.set(setting::kJsonMaxDepth, "8");
  RunningServer running(settings);
  const auto at = [&](std::size_t depth) {
    return httpCall(running.server.httpPort(), "POST", "/datasnap/rest/TProbe/%22Echo%22/",
                    {{"Authorization", goodCredentials()}}, echoBody(depth - 2))
        .status;
  };
  EXPECT_EQ(at(8), 200U);
  EXPECT_EQ(at(9), 400U);
}

TEST(JsonNestingOverTcp, AMessageDeeperThanTheLimitGetsAnErrorReplyAndTheSessionGoesOn) {
  RunningServer running;
  TcpClient client("127.0.0.1", running.server.tcpPort(), "korvo", "qelun7362=");
  for (const std::size_t levels : {65UL, 80'000UL, 1'000'000UL}) {
    const auto reply = tcp_protocol::parseReply(client.exchange(R"({"execute":)" + nested(levels - 1) + "}"));
    EXPECT_TRUE(reply.isError) << levels;
    EXPECT_EQ(reply.error, "JSON text nested deeper than 64 levels") << levels;
  }
  EXPECT_EQ(client.execute("TProbe.Echo", {"a", "b"}), "a|b");
}

}  // namespace
}  // namespace korvo::platform::datasnap
