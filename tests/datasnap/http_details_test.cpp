// Details of HTTP that stock clients and proxies rely on, each checked over a
// raw connection so that nothing of a client library hides what was sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/datasnap/request_target.h"
#include "platform/datasnap/rest_service.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

// One row of the table below: what is sent, and what must come back.
struct Exchange {
  const char* name;
  std::string request;     // "{auth}" stands for the Authorization header line
  std::string statusLine;  // expected first line of the answer
  std::string headerLine;  // a line the answer's header must hold ("" for none)
  bool bodyExpected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages, not a dump of the struct's bytes.
void PrintTo(const Exchange& e, std::ostream* out) { *out << e.name; }

// Replaces the first "{auth}", six characters long, with a complete header line including its line
// end. In a row, "{auth}\r\n" therefore becomes the header line followed by the blank line that
// ends the header. A request without the mark is returned unchanged.
std::string withCredentials(std::string request) {
  const auto at = request.find("{auth}");
  if (at != std::string::npos) request.replace(at, 6, "Authorization: " + goodCredentials() + "\r\n");
  return request;
}

// The limit of 1024 bytes is what the two boundary rows, 1024 and 1025, are measured against.
Settings detailSettings() {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxHeaderBytes, "1024");
  return settings;
}

// A request whose header is exactly `total` bytes long, blank line included.
std::string requestOfHeaderSize(std::size_t total) {
  const std::string start = "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  const std::string filler = "X-Fill: ";
  // The two 2s are the line end of the filler line and the blank line. That makes 82 + 8 + 4 = 94
  // fixed bytes, so a total of 1024 gets 930 filler characters. The total must be at least 94, or
  // the unsigned subtraction below wraps around.
  const std::size_t fixed = start.size() + filler.size() + 2 + 2;
  return start + filler + std::string(total - fixed, 'f') + "\r\n\r\n";
}

// All rows share one server, started before the first and deleted after the last, while each opens
// a connection of its own. A row must therefore not depend on what another left behind.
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
  // This returns when the server closes the connection. So each row asks for "Connection: close",
  // speaks HTTP/1.0 or provokes an error that ends the connection; a new row that does none of
  // these would wait for a time-out.
  const auto answer = connection.readUntilClosed();
  const auto headerEnd = answer.find("\r\n\r\n");
  // The offsets below are worked out from this position, so the test stops here if no complete
  // header came.
  ASSERT_NE(headerEnd, std::string::npos) << answer;
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), exchange.statusLine);
  // Keeps the line end of the last header line, so the search below, which wants a line end on
  // both sides, matches whole lines and finds the last one too.
  const auto header = answer.substr(0, headerEnd + 2);
  if (!exchange.headerLine.empty()) {
    EXPECT_NE(header.find("\r\n" + exchange.headerLine + "\r\n"), std::string::npos) << header;
  }
  // Anything after the four bytes of the blank line is body. HEAD answers must have none, even
  // when they are errors.
  EXPECT_EQ(answer.size() > headerEnd + 4, exchange.bodyExpected) << answer;
}

// The row of exactly 1024 bytes sends no credentials: its 401 shows that the header passed the
// size check and got as far as the login. Refusals of bad framing are expected to close the
// connection, since the end of such a request, and so the start of the next, is uncertain. In the
// folded Authorization row, substr(6) drops the scheme and its blank, which the row writes itself
// before the fold. An HTTP/1.0 request is answered as HTTP/1.0 when served, but its refused
// chunked form gets an HTTP/1.1 status line.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpDetails,
    ::testing::Values(
        Exchange{"HeadOfTheProxyHasItsLengthButNoBody",
                 "HEAD /proxy/serverfunctions.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK",
                 "Content-Type: application/javascript", false},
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
        Exchange{"Http10WithoutHostIsServed", "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.0\r\n{auth}\r\n",
                 "HTTP/1.0 200 OK", "", true},
        Exchange{"AHeaderOfExactlyTheLimitPasses", requestOfHeaderSize(1024), "HTTP/1.1 401 Unauthorized", "", true},
        Exchange{"AHeaderOneByteOverTheLimitIs431", requestOfHeaderSize(1025),
                 "HTTP/1.1 431 Request Header Fields Too Large", "", true},
        // Framing: only chunked is understood, once and last.
        Exchange{"AChunkedBodyIsRead",
                 "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                 "Transfer-Encoding: chunked\r\n{auth}\r\n3\r\nxyz\r\n0\r\n\r\n",
                 "HTTP/1.1 200 OK", "", true},
        Exchange{"AnUnknownTransferCodingIs501",
                 "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\n"
                 "Transfer-Encoding: gzip\r\n{auth}\r\nxyz",
                 "HTTP/1.1 501 Not Implemented", "Connection: close", true},
        Exchange{"AnUnknownCodingBeforeChunkedIs501",
                 "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\n"
                 "Transfer-Encoding: gzip, chunked\r\n{auth}\r\n3\r\nxyz\r\n0\r\n\r\n",
                 "HTTP/1.1 501 Not Implemented", "Connection: close", true},
        Exchange{"ChunkedTwiceIs400",
                 "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\n"
                 "Transfer-Encoding: chunked, chunked\r\n{auth}\r\n3\r\nxyz\r\n0\r\n\r\n",
                 "HTTP/1.1 400 Bad Request", "Connection: close", true},
        Exchange{"TransferEncodingInHttp10Is400",
                 "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.0\r\n"
                 "Transfer-Encoding: chunked\r\n{auth}\r\n3\r\nxyz\r\n0\r\n\r\n",
                 "HTTP/1.1 400 Bad Request", "", true},
        // Folded header lines are refused, wherever they stand.
        Exchange{"AFoldedHeaderLineIs400",
                 "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nHost: x\r\nX-Note: one\r\n two\r\n{auth}\r\n",
                 "HTTP/1.1 400 Bad Request", "Connection: close", true},
        Exchange{"AFoldedAuthorizationIs400",
                 "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nHost: x\r\nAuthorization: Basic\r\n\t" +
                     goodCredentials().substr(6) + "\r\n\r\n",
                 "HTTP/1.1 400 Bad Request", "Connection: close", true},
        Exchange{"ABlankBeforeTheFirstFieldIs400",
                 "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\n Host: x\r\n{auth}\r\n",
                 "HTTP/1.1 400 Bad Request", "", true},
        Exchange{"TwoHostHeadersAre400",
                 "GET /datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nHost: x\r\nHost: y\r\n{auth}\r\n",
                 "HTTP/1.1 400 Bad Request", "", true},
        // The absolute form that proxies send is routed by its path.
        Exchange{"AnAbsoluteFormTargetIsServed",
                 "GET http://127.0.0.1:8080/datasnap/rest/DSAdmin/GetPlatformName/ HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
                 "Connection: close\r\n{auth}\r\n",
                 "HTTP/1.1 200 OK", "", true},
        Exchange{"AnAbsoluteFormTargetKeepsItsQuery",
                 "GET HTTPS://store/datasnap/rest/TProbe/Echo/a/b?x=1 HTTP/1.1\r\nHost: store\r\n"
                 "Connection: close\r\n{auth}\r\n",
                 "HTTP/1.1 200 OK", "", true},
        Exchange{"AnAbsoluteFormTargetWithoutAPathIsTheRoot",
                 "GET http://store HTTP/1.1\r\nHost: store\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found", "",
                 true}));

// origin is empty when the target is not an http or https URL with a host; the caller can then
// tell "not absolute" from a path.
struct TargetCase {
  std::string target;
  std::optional<std::string> origin;
};

TEST(RequestTarget, TheAbsoluteFormGivesItsPathAndQuery) {
  const std::vector<TargetCase> cases{
      {"http://host:8080/datasnap/rest/A/B/", "/datasnap/rest/A/B/"},
      {"HTTP://host/a?b=c", "/a?b=c"},
      {"https://host", "/"},
      {"http://host?q", "/?q"},
      {"http://user@host/p", "/p"},
      {"http:///p", std::nullopt},  // no host
      {"/datasnap/rest/A/B/", std::nullopt},
      {"ftp://host/p", std::nullopt},
      {"*", std::nullopt},
      {"http:/p", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(originForm(c.target), c.origin) << c.target;
}

// id is empty when the header names no session, which includes a session item without a value.
struct PragmaCase {
  std::string pragma;
  std::optional<std::string> id;
};

TEST(PragmaSession, TheSessionIdIsReadWithBlanksQuotesAndOtherItems) {
  // Items are split at commas and their names compared whole and without regard to case:
  // "dssessionexpires" begins with "dssession" but must not match it. Blanks and tabs around name
  // and value are dropped, and so are the quotes.
  const std::vector<PragmaCase> cases{
      {"dssession=1.2.3", "1.2.3"},
      {"dssession = 1.2.3", "1.2.3"},
      {" \tDSSession\t=  1.2.3 \t", "1.2.3"},
      {"no-cache, dssession = 1.2.3 ,dssessionexpires=1200000", "1.2.3"},
      {"dssession=\"1.2.3\"", "1.2.3"},
      {"dssession =", std::nullopt},
      {"dssession", std::nullopt},
      {"dssessionexpires=5", std::nullopt},
      {"no-cache", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionIdFromPragma(c.pragma), c.id) << c.pragma;
}

TEST(PragmaSession, ASessionSentBackWithBlanksAroundTheEqualsSignIsTheSameSession) {
  RunningServer running;
  const auto port = running.server.httpPort();
  const auto first = httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
  const auto id = sessionOf(first);
  // Without an id the requests below would prove nothing, so the test stops here.
  ASSERT_FALSE(id.empty());
  for (const auto& pragma : {"dssession = " + id, "dssession=\t" + id + " ", "no-cache, dssession =" + id}) {
    const auto again = httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Pragma", pragma}});
    EXPECT_EQ(again.status, 200U) << pragma;
    EXPECT_EQ(again.body, first.body) << pragma;
  }
}

// The same details as a stock client sends them: curl through the server as
// its proxy sends the absolute form.
std::string curl(const std::string& arguments) {
  // The shell runs this line, so callers must quote arguments that contain blanks. Error text is
  // merged into the output, where a failed comparison shows it, and the time limit keeps a stuck
  // transfer from blocking the run.
  const std::string command = "curl --silent --show-error --max-time 10 " + arguments + " 2>&1";
  // pclose runs on every way out, and is not called for a null pointer, which is what a failed
  // popen gives.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  if (!pipe) return output;
  char chunk[4096];
  // Appends as many bytes as were read, so short reads are harmless; 0 means the end of the output
  // or an error.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) output.append(chunk, got);
  return output;
}

TEST(StockClient, CurlThroughTheServerAsProxyAndWithBlanksInPragmaIsServed) {
  // A non-zero exit means curl could not be run; the test is then skipped, not failed.
  if (std::system("curl --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
  RunningServer running;
  const auto port = std::to_string(running.server.httpPort());
  const auto credentials = "-u korvo:qelun7362= ";
  // Names under .invalid never resolve, so an answer can come only by way of the proxy setting.
  // "-D -" prints the answer's header ahead of the body in the same output.
  const auto viaProxy = curl(credentials + std::string("-x http://127.0.0.1:") + port +
                             " -D - http://store.invalid/datasnap/rest/TProbe/Instance/");
  EXPECT_EQ(viaProxy.rfind("HTTP/1.1 200", 0), 0U) << viaProxy;
  const auto at = viaProxy.find("dssession=");
  ASSERT_NE(at, std::string::npos) << viaProxy;
  // 10 is the length of "dssession=". From "dssession=1.2.3,dssessionexpires=..." this takes the
  // text up to the comma, 1.2.3.
  const auto id = viaProxy.substr(at + 10, viaProxy.find(',', at) - at - 10);
  // Cuts off the header, leaving the JSON body to compare with the next answer.
  const auto object = viaProxy.substr(viaProxy.find("{\"result\""));
  // The empty -x overrides any proxy set in the environment. No credentials are passed, so the
  // same object comes back only if the id is read despite the blanks.
  const auto withBlanks =
      curl("-x '' -H 'Pragma: dssession = " + id + "' http://127.0.0.1:" + port + "/datasnap/rest/TProbe/Instance/");
  EXPECT_EQ(withBlanks, object);
  // The body is thrown away, so the output is just the status code printed by -w.
  const auto unknownCoding =
      curl("-x '' -o /dev/null -w '%{http_code}' -H 'Transfer-Encoding: gzip' --data-binary x " +
           std::string(credentials) + "http://127.0.0.1:" + port + "/datasnap/rest/TProbe/%22Echo%22/a/");
  EXPECT_EQ(unknownCoding, "501");
}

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
  // Announces three bytes of body but holds them back until the server has agreed.
  connection.send(
      "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
      "Authorization: " +
      goodCredentials() + "\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  // Comparing everything read so far shows that the interim answer comes first and has no header
  // lines of its own.
  EXPECT_EQ(connection.readUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  connection.send("xyz");
  const auto answer = connection.readUntilClosed();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0U) << answer;
  // Echo joins the path parameter "a" and the body "xyz" with a bar, so the late body did reach
  // the call.
  EXPECT_NE(answer.find(R"({"result":["a|xyz"]})"), std::string::npos) << answer;
}

TEST(HttpDetail, ExpectContinueOfACallerWhoHasNotLoggedInGetsTheRefusalInstead) {
  RunningServer running;
  RawConnection connection(running.server.httpPort());
  // Four million bytes are announced and none are sent: the 401 has to come from the header alone,
  // without waiting for the body.
  connection.send(
      "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\n"
      "Expect: 100-continue\r\nContent-Length: 4000000\r\n\r\n");
  EXPECT_EQ(connection.readUntil("\r\n").rfind("HTTP/1.1 401", 0), 0U);
}

TEST(HttpDetail, DsAdminCloseSessionEndsTheSession) {
  RunningServer running;
  const auto port = running.server.httpPort();
  auto first = httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
  // Holds the session id and no credentials, so the requests below stand or fall with the session.
  const Headers session{{"Pragma", "dssession=" + sessionOf(first)}};
  // Shows that the session works before it is closed; otherwise the last check could pass for
  // another reason.
  ASSERT_EQ(httpGet(port, "/datasnap/rest/TProbe/Instance/", session).status, 200U);
  EXPECT_EQ(httpGet(port, "/datasnap/rest/DSAdmin/CloseSession/", session).status, 200U);
  // A closed session gives 403, whereas a caller who sends neither session nor credentials gets
  // 401.
  EXPECT_EQ(httpGet(port, "/datasnap/rest/TProbe/Instance/", session).status, 403U);
}

}  // namespace
}  // namespace korvo::platform::datasnap
