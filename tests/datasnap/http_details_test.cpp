// Details of HTTP that stock clients and proxies rely on, each checked over a
// raw connection so that nothing of a client library hides what was sent.
#include <gtest/gtest.h>

#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

struct Exchange {
  const char* name;
  std::string request;        // "{auth}" stands for the Authorization header line
  std::string statusLine;     // expected first line of the answer
  std::string headerLine;     // a line the answer's header must hold ("" for none)
  bool bodyExpected;
};

void PrintTo(const Exchange& e, std::ostream* out) { *out << e.name; }

std::string withCredentials(std::string request) {
  const auto at = request.find("{auth}");
  if (at != std::string::npos) request.replace(at, 6, "Authorization: " + goodCredentials() + "\r\n");
  return request;
}

Settings detailSettings() {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxHeaderBytes, "1024");
  return settings;
}

// A request whose header is exactly `total` bytes long, blank line included.
std::string requestOfHeaderSize(std::size_t total) {
  const std::string start = "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  const std::string filler = "X-Fill: ";
  const std::size_t fixed = start.size() + filler.size() + 2 + 2;
  return start + filler + std::string(total - fixed, 'f') + "\r\n\r\n";
}

class HttpDetails : public ::testing::TestWithParam<Exchange> {
 protected:
  static void SetUpTestSuite() { running_ = new RunningServer(detailSettings()); }
  static void TearDownTestSuite() {
    delete running_;
    running_ = nullptr;
  }
  static RunningServer* running_;
};
RunningServer* HttpDetails::running_ = nullptr;

TEST_P(HttpDetails, AnswersAsHttpRequires) {
  const auto& exchange = GetParam();
  RawConnection connection(running_->server.httpPort());
  connection.send(withCredentials(exchange.request));
  const auto answer = connection.readUntilClosed();
  const auto headerEnd = answer.find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos) << answer;
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), exchange.statusLine);
  const auto header = answer.substr(0, headerEnd + 2);
  if (!exchange.headerLine.empty()) {
    EXPECT_NE(header.find("\r\n" + exchange.headerLine + "\r\n"), std::string::npos) << header;
  }
  EXPECT_EQ(answer.size() > headerEnd + 4, exchange.bodyExpected) << answer;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpDetails,
    ::testing::Values(
        Exchange{"HeadOfTheProxyHasItsLengthButNoBody",
                 "HEAD /proxy/serverfunctions.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                 "HTTP/1.1 200 OK", "Content-Type: application/javascript", false},
        Exchange{"HeadOfAMissingFileHasNoBody", "HEAD /missing.zip HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                 "HTTP/1.1 404 Not Found", "", false},
        Exchange{"HeadOfARestPathIs405WithAllow",
                 "HEAD /datasnap/rest/TProbe/Instance/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n{auth}\r\n",
                 "HTTP/1.1 405 Method Not Allowed", "Allow: GET, POST, PUT, DELETE", false},
        Exchange{"PatchOfARestPathIs405WithAllow",
                 "PATCH /datasnap/rest/TProbe/Instance/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n{auth}\r\n",
                 "HTTP/1.1 405 Method Not Allowed", "Allow: GET, POST, PUT, DELETE", true},
        Exchange{"PostOfAFileIs405WithAllow",
                 "POST /proxy/serverfunctions.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                 "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD", true},
        Exchange{"Http11WithoutHostIs400",
                 "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nConnection: close\r\n{auth}\r\n",
                 "HTTP/1.1 400 Bad Request", "", true},
        Exchange{"Http10WithoutHostIsServed",
                 "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.0\r\n{auth}\r\n", "HTTP/1.0 200 OK", "", true},
        Exchange{"AHeaderOfExactlyTheLimitPasses", requestOfHeaderSize(1024), "HTTP/1.1 401 Unauthorized", "",
                 true},
        Exchange{"AHeaderOneByteOverTheLimitIs431", requestOfHeaderSize(1025),
                 "HTTP/1.1 431 Request Header Fields Too Large", "", true}));

TEST(HttpDetail, ANulInAParameterDoesNotCutTheErrorText) {
  RunningServer running;
  auto answer = httpCall(running.server.httpPort(), "POST", "/datasnap/rest/TProbe/%22Fail%22/",
                         {{"Authorization", goodCredentials()}}, R"("before\u0000after")");
  EXPECT_EQ(answer.status, 500U);
  EXPECT_EQ(answer.body, R"({"error":"Probe failure: before\u0000after"})");
}

TEST(HttpDetail, ExpectContinueIsAnsweredBeforeTheBodyIsSent) {
  RunningServer running;
  RawConnection connection(running.server.httpPort());
  connection.send("POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                  "Authorization: " + goodCredentials() + "\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  EXPECT_EQ(connection.readUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  connection.send("xyz");
  const auto answer = connection.readUntilClosed();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0U) << answer;
  EXPECT_NE(answer.find(R"({"result":["a|xyz"]})"), std::string::npos) << answer;
}

TEST(HttpDetail, ExpectContinueOfACallerWhoHasNotLoggedInGetsTheRefusalInstead) {
  RunningServer running;
  RawConnection connection(running.server.httpPort());
  connection.send("POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\n"
                  "Expect: 100-continue\r\nContent-Length: 4000000\r\n\r\n");
  EXPECT_EQ(connection.readUntil("\r\n").rfind("HTTP/1.1 401", 0), 0U);
}

TEST(HttpDetail, DsAdminCloseSessionEndsTheSession) {
  RunningServer running;
  const auto port = running.server.httpPort();
  auto first = httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
  const Headers session{{"Pragma", "dssession=" + sessionOf(first)}};
  ASSERT_EQ(httpGet(port, "/datasnap/rest/TProbe/Instance/", session).status, 200U);
  EXPECT_EQ(httpGet(port, "/datasnap/rest/DSAdmin/CloseSession/", session).status, 200U);
  EXPECT_EQ(httpGet(port, "/datasnap/rest/TProbe/Instance/", session).status, 403U);
}

}  // namespace
}  // namespace korvo::platform::datasnap
