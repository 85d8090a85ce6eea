#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;
using nlohmann::json;

// GoogleTest makes a new fixture object for each test, so running_ is a fresh server that holds no
// sessions from another test.
class HttpServerTest : public ::testing::Test {
 protected:
  std::uint16_t port() const { return running_.server.httpPort(); }
  // Logs in by default and sends no session id, so each such call is a new login. Tests that
  // resume a session call httpGet themselves.
  HttpAnswer get(const std::string& target, const Headers& headers = {{"Authorization", goodCredentials()}}) {
    return httpGet(port(), target, headers);
  }
  RunningServer running_;
};

struct LoginCase {
  const char* authorization;  // nullptr: no header
  bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the case when a
// test fails. The null check is needed because streaming a null const char* is undefined.
void PrintTo(const LoginCase& c, std::ostream* out) { *out << (c.authorization ? c.authorization : "none"); }

// The server comes from the fixture and the case from WithParamInterface, so TEST_P runs once for
// each listed value, each time against a server of its own.
class HttpLoginTest : public HttpServerTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(HttpLoginTest, OnlyTheExactUserAndPasswordGetIn) {
  const auto& c = GetParam();
  Headers headers;
  // A null pointer leaves the header out altogether, which is a different request from one whose
  // header is empty.
  if (c.authorization != nullptr) headers.emplace_back("Authorization", c.authorization);
  auto answer = httpGet(port(), "/datasnap/rest/TProbe/Instance/", headers);
  if (c.accepted) {
    EXPECT_EQ(answer.status, 200U);
    EXPECT_FALSE(sessionOf(answer).empty());
  } else {
    EXPECT_EQ(answer.status, 401U);
    // With a start position of 0, rfind can match only at the beginning, so 0 means the challenge
    // starts with Basic.
    EXPECT_EQ(answer.wwwAuthenticate.rfind("Basic", 0), 0U);
    EXPECT_TRUE(json::parse(answer.body).contains("error"));
    // A refused login must not be given a session id.
    EXPECT_TRUE(answer.pragma.empty());
  }
}

// The refused values miss the right pair in different ways: letter case, a stray space, missing
// parts, text that is not Base64, and no header.
INSTANTIATE_TEST_SUITE_P(Credentials, HttpLoginTest,
                         ::testing::Values(LoginCase{"Basic a29ydm86cWVsdW43MzYyPQ==", true},   // korvo:qelun7362=
                                           LoginCase{"Basic S29ydm86cWVsdW43MzYyPQ==", false},  // Korvo:qelun7362=
                                           LoginCase{"Basic a29ydm8gOnFlbHVuNzM2Mj0=", false},  // "korvo :qelun7362="
                                           LoginCase{"Basic Og==", false},      // empty user and password
                                           LoginCase{"Basic a29ydm86", false},  // korvo: (empty password)
                                           LoginCase{"Basic !!!!", false}, LoginCase{nullptr, false}));

TEST_F(HttpServerTest, NoMethodRunsForARefusedCaller) {
  const int before = probeObjectsAlive;
  auto answer = httpGet(port(), "/datasnap/rest/TProbe/Instance/", {{"Authorization", basic("korvo", "x")}});
  EXPECT_EQ(answer.status, 401U);
  // An unchanged count together with zero sessions shows that the refusal left neither an object
  // nor a session behind.
  EXPECT_EQ(probeObjectsAlive, before);
  EXPECT_EQ(running_.server.httpSessionCount(), 0U);
}

TEST_F(HttpServerTest, SuccessCarriesResultAndSessionHeader) {
  auto answer = get("/datasnap/rest/TProbe/Echo/a/b/");
  ASSERT_EQ(answer.status, 200U);
  EXPECT_EQ(answer.body, R"({"result":["a|b"]})");
  EXPECT_EQ(answer.contentType, "application/json");
  // A new session is on probation and says so; sent back, it is protected.
  const auto id = sessionOf(answer);
  EXPECT_EQ(answer.pragma, "dssession=" + id + ",dssessionexpires=60000");
  // Only the id is sent this time. The announced lifetime rises from 60000 ms, one minute, to
  // 1200000 ms, twenty minutes, while the id stays the same.
  auto again = httpGet(port(), "/datasnap/rest/TProbe/Echo/a/b/", {{"Pragma", "dssession=" + id}});
  EXPECT_EQ(again.pragma, "dssession=" + id + ",dssessionexpires=1200000");
}

TEST_F(HttpServerTest, TheSessionKeepsItsObjectAndStandsInForCredentials) {
  auto first = get("/datasnap/rest/TProbe/Instance/");
  const auto id = sessionOf(first);
  auto second = httpGet(port(), "/datasnap/rest/TProbe/Instance/", {{"Pragma", "dssession=" + id}});
  EXPECT_EQ(second.status, 200U);
  EXPECT_EQ(second.body, first.body);
  EXPECT_EQ(sessionOf(second), id);
  // Count goes from 1 to 2 over two requests, so its state lives in the session's object and not
  // in the request.
  auto count = httpGet(port(), "/datasnap/rest/TProbe/Count/", {{"Pragma", "dssession=" + id}});
  auto again = httpGet(port(), "/datasnap/rest/TProbe/Count/", {{"Pragma", "dssession=" + id}});
  EXPECT_EQ(count.body, R"({"result":["1"]})");
  EXPECT_EQ(again.body, R"({"result":["2"]})");
  auto other = get("/datasnap/rest/TProbe/Instance/");
  EXPECT_NE(other.body, first.body);
  EXPECT_NE(sessionOf(other), id);
}

TEST_F(HttpServerTest, UnknownSessionIsExpiredEvenWithCredentials) {
  auto answer = get("/datasnap/rest/TProbe/Instance/");
  // The id is looked at before the credentials: the login alone would give 200, but the caller is
  // told that its session is gone instead of silently getting a new one.
  answer = httpGet(port(), "/datasnap/rest/TProbe/Instance/",
                   {{"Pragma", "dssession=1.2.3"}, {"Authorization", goodCredentials()}});
  EXPECT_EQ(answer.status, 403U);
  EXPECT_TRUE(json::parse(answer.body).contains("SessionExpired"));
}

TEST_F(HttpServerTest, CloseSessionEndsTheSessionAndReleasesItsObject) {
  const int before = probeObjectsAlive;
  auto first = get("/datasnap/rest/TProbe/Instance/");
  EXPECT_EQ(probeObjectsAlive, before + 1);
  const Headers session{{"Pragma", "dssession=" + sessionOf(first)}};
  EXPECT_EQ(httpGet(port(), "/datasnap/rest/CloseSession/", session).status, 200U);
  // This is read straight after the answer without waiting, so the object has to be released
  // before the CloseSession answer goes out.
  EXPECT_EQ(probeObjectsAlive, before);
  EXPECT_EQ(httpGet(port(), "/datasnap/rest/TProbe/Instance/", session).status, 403U);
}

TEST_F(HttpServerTest, InputsKeepEncodedSlashesAccentsAndEmptySegments) {
  // The path is split at its slashes before it is decoded. 123%2F4 therefore stays one input,
  // where decoding first would give Echo three inputs.
  EXPECT_EQ(get("/datasnap/rest/TProbe/Echo/123%2F4/Jo%C3%A3o%20%C3%81vila/").body,
            R"({"result":["123/4|João Ávila"]})");
  // One final slash just ends the path, but an empty segment is an empty input: //x/ gives "" and
  // "x", and x// gives "x" and "".
  EXPECT_EQ(get("/datasnap/rest/TProbe/Echo//x/").body, R"({"result":["|x"]})");
  EXPECT_EQ(get("/datasnap/rest/TProbe/Echo/x//").body, R"({"result":["x|"]})");
  // Class and method names match in any letter case, and the final slash may be left out.
  EXPECT_EQ(get("/datasnap/rest/tprobe/echo/a/b").body, R"({"result":["a|b"]})");
}

TEST_F(HttpServerTest, PostAppliesThePrefixUnlessTheNameIsQuoted) {
  const Headers auth{{"Authorization", goodCredentials()}};
  EXPECT_EQ(httpCall(port(), "POST", "/datasnap/rest/TProbe/Store/v/", auth).body, R"({"result":[]})");
  // %22 is an encoded quote, and a quoted name is used as it stands. Inputs from the path come
  // first and the body supplies the rest: a, then b/c.
  EXPECT_EQ(httpCall(port(), "POST", "/datasnap/rest/TProbe/%22Echo%22/a/", auth, R"("b/c")").body,
            R"({"result":["a|b/c"]})");
  EXPECT_EQ(httpCall(port(), "POST", "/datasnap/rest/TProbe/%22Echo%22/", auth, R"({"_parameters":["x","y"]})").body,
            R"({"result":["x|y"]})");
  EXPECT_EQ(httpCall(port(), "POST", "/datasnap/rest/TProbe/Echo/a/b/", auth).status, 404U);  // updateEcho
}

TEST_F(HttpServerTest, ErrorsComeInTheErrorEnvelope) {
  auto failed = get("/datasnap/rest/TProbe/Fail/why/");
  EXPECT_EQ(failed.status, 500U);
  EXPECT_EQ(failed.body, R"({"error":"Probe failure: why"})");
  // The login succeeded before the method failed, so the error answer still carries a session.
  EXPECT_FALSE(sessionOf(failed).empty());
  EXPECT_EQ(get("/datasnap/rest/TNothing/Instance/").status, 404U);
  EXPECT_TRUE(json::parse(get("/datasnap/rest/TProbe/Nothing/").body).contains("error"));
  // Echo needs two inputs. A wrong number of them gives 400, unlike an unknown class, which gives
  // 404.
  auto arity = get("/datasnap/rest/TProbe/Echo/only-one/");
  EXPECT_EQ(arity.status, 400U);
  EXPECT_TRUE(json::parse(arity.body).contains("error"));
}

TEST_F(HttpServerTest, AdminAnswersPlatformAndMetadata) {
  EXPECT_EQ(get("/datasnap/rest/DSAdmin/GetPlatformName/").body, R"({"result":["Linux"]})");
  auto described = json::parse(get("/datasnap/rest/DSAdmin/DescribeClass/TProbe/").body);
  // The result is a string that itself holds JSON, so it has to be parsed a second time.
  auto methods = json::parse(described["result"][0].get<std::string>())["Methods"];
  ASSERT_EQ(methods.size(), 6U);
  EXPECT_EQ(methods[1]["MethodName"], "Echo");
  // Callers pass Echo two inputs but three entries are listed, so this size is not the number of
  // inputs to send.
  EXPECT_EQ(methods[1]["Parameters"].size(), 3U);
  auto method = json::parse(get("/datasnap/rest/DSAdmin/DescribeMethod/TProbe.Echo/").body);
  EXPECT_EQ(json::parse(method["result"][0].get<std::string>())["MethodAlias"], "TProbe.Echo");
  EXPECT_EQ(get("/datasnap/rest/DSAdmin/GetServerMethods/").status, 200U);
}

TEST_F(HttpServerTest, GeneratedProxyIsServed) {
  auto answer = httpGet(port(), "/proxy/serverfunctions.js");
  EXPECT_EQ(answer.status, 200U);
  EXPECT_NE(answer.body.find("TProbe.prototype.Echo = async function (A, B)"), std::string::npos);
}

TEST(HttpSessionExpiry, ASessionIdleLongerThanTheTimeOutIsRefused) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteSessionTimeoutMs, "200");
  RunningServer running(settings);
  const int before = probeObjectsAlive;
  auto first =
      httpGet(running.server.httpPort(), "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
  EXPECT_EQ(first.pragma, "dssession=" + sessionOf(first) + ",dssessionexpires=200");
  // Three times the 200 ms limit. A slow machine only makes the session older, so delays cannot
  // turn the refusal into a success.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  auto late = httpGet(running.server.httpPort(), "/datasnap/rest/TProbe/Instance/",
                      {{"Pragma", "dssession=" + sessionOf(first)}});
  EXPECT_EQ(late.status, 403U);
  EXPECT_EQ(late.body, R"({"SessionExpired":"Session has expired or does not exist"})");
  EXPECT_EQ(probeObjectsAlive, before);
}

TEST(HttpConcurrency, OneSessionRunsItsCallsOneAfterAnother) {
  RunningServer running;
  const auto port = running.server.httpPort();
  auto first = httpGet(port, "/datasnap/rest/TProbe/Count/", {{"Authorization", goodCredentials()}});
  const Headers session{{"Pragma", "dssession=" + sessionOf(first)}};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) httpGet(port, "/datasnap/rest/TProbe/Count/", session);
    });
  }
  for (auto& thread : threads) thread.join();
  // The first call counted 1 and the threads added 4 x 25 = 100, so this call must be number 102.
  // Calls overlapping on the one object could lose counts and end lower.
  EXPECT_EQ(httpGet(port, "/datasnap/rest/TProbe/Count/", session).body, R"({"result":["102"]})");
}

// Callers that send Basic credentials every time and never send the session
// back fill only the probation tier: sessions in use stay.
TEST(HttpSessionTiers, OneShotCallersDoNotEndSessionsInUse) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxSessions, "8");
  RunningServer running(settings);
  const auto port = running.server.httpPort();
  std::vector<std::pair<Headers, std::string>> inUse;
  for (int i = 0; i < 4; ++i) {
    auto first = httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
    Headers session{{"Pragma", "dssession=" + sessionOf(first)}};
    // Sending the id back is what takes the session out of probation. Without this call the four
    // sessions would be on the same footing as the one-shot callers below.
    auto resumed = httpGet(port, "/datasnap/rest/TProbe/Instance/", session);
    ASSERT_EQ(resumed.body, first.body);
    inUse.emplace_back(session, first.body);
  }
  // With the four above this makes 104 sessions against a limit of 8, so at least 96 must go, and
  // none of them may be one in use.
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}}).status, 200U);
  }
  EXPECT_LE(running.server.httpSessionCount(), 8U);
  for (const auto& [session, body] : inUse) {
    auto again = httpGet(port, "/datasnap/rest/TProbe/Instance/", session);
    EXPECT_EQ(again.status, 200U);
    EXPECT_EQ(again.body, body);
  }
}

}  // namespace
}  // namespace korvo::platform::datasnap
