/*
 * Checks how the HTTP status and body of a REST reply become either a list of values or an error.
 * Separate tests cover well-formed result lists and bodies nested up to and past the depth limit,
 * while a parameterised suite runs the failing replies through one test body that compares the
 * whole message.
 */
#include <gtest/gtest.h>

#include "cloud/rest_reply.h"
#include "platform/error.h"

namespace korvo::cloud {
namespace {

TEST(RestReply, AResultListGivesItsValuesInOrder) {
  const auto values = readRestReply(200, R"({"result":["{\"a\":1}",null,3]})", "T.M");
  ASSERT_EQ(values.size(), 3u);
  // The element is a text that happens to hold JSON; it must come out as that text, not parsed.
  EXPECT_EQ(values[0], "{\"a\":1}");
  EXPECT_TRUE(values[1].is_null());
  EXPECT_EQ(values[2], 3);
  EXPECT_TRUE(readRestReply(200, R"({"result":[]})", "T.M").empty());
}

TEST(RestReply, AReplyNestedDeeperThanTheLimitFailsWhileParsing) {
  // The object and the result list are two levels of their own: 62 inner brackets make 64, which
  // still passes, and 63 make 65. With the limit of 8 below, 7 + 2 = 9 fails.
  const auto reply = [](std::size_t levels) {
    return R"({"result":[)" + std::string(levels, '[') + std::string(levels, ']') + "]}";
  };
  EXPECT_EQ(readRestReply(200, reply(62), "T.M").size(), 1U);
  for (const std::size_t levels : {63UL, 80'000UL, 1'000'000UL}) {
    try {
      readRestReply(200, reply(levels), "T.M");
      ADD_FAILURE() << levels << ": read";
    } catch (const platform::JsonTooDeep& e) {
      EXPECT_EQ(e.message(), "JSON text nested deeper than 64 levels");
    }
  }
  EXPECT_THROW(readRestReply(200, reply(7), "T.M", 8), platform::JsonTooDeep);
}

struct FailingReply {
  unsigned status;
  const char* body;
  const char* message;  // the whole message, or "" for the generic one
};

class RestReplyFailure : public ::testing::TestWithParam<FailingReply> {};

TEST_P(RestReplyFailure, RaisesTheServersMessageOrAGenericOne) {
  try {
    readRestReply(GetParam().status, GetParam().body, "TServerMethods.FindDocument");
    FAIL() << "no error";
  } catch (const Error& e) {
    if (*GetParam().message) {
      EXPECT_STREQ(e.what(), GetParam().message);
    } else {
      EXPECT_EQ(std::string(e.what()),
                "The cloud server's answer to TServerMethods.FindDocument is not a DataSnap reply (HTTP status " +
                    std::to_string(GetParam().status) + ")");
    }
  }
}

// An error member wins even under status 200, and one that is not text is given as JSON. A 502
// fails even with a proper result list. The last two rows hold a byte that is not valid UTF-8 and
// text after the end of the JSON.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RestReplyFailure,
    ::testing::Values(FailingReply{500, R"({"error":"Falha ao ler \"Cliente\""})", "Falha ao ler \"Cliente\""},
                      FailingReply{200, R"({"error":"mesmo com 200"})", "mesmo com 200"},
                      FailingReply{401, R"({"error":{"code":7}})", R"({"code":7})"},
                      FailingReply{403, R"({"SessionExpired":"Sessão expirada"})", "Sessão expirada"},
                      FailingReply{200, "", ""}, FailingReply{200, "<html></html>", ""}, FailingReply{200, "[1,2]", ""},
                      FailingReply{200, R"({"result":"x"})", ""}, FailingReply{200, R"({"resultado":[]})", ""},
                      FailingReply{502, R"({"result":[]})", ""}, FailingReply{200, "{\"result\":[\"\xff\"]}", ""},
                      FailingReply{200, "{\"result\":[1]} trailing", ""}));

}  // namespace
}  // namespace korvo::cloud
