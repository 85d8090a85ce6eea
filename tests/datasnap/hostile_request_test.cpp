/*
 * Sends a running server oversized, unfinished, idle and malformed requests and checks that each
 * ends in the right refusal or a closed connection. Every test has its own server with tight
 * limits, started with the fixture. Raw connections are used where a client library would not send
 * such input or where the closing itself is the result; the others go through the HTTP helpers.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <thread>

#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

// The limits sit below the 4096 bytes of filler that the tests send, and the 300 ms time-outs keep
// the waiting tests short.
Settings tightSettings() {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxHeaderBytes, "2048");
  settings.set(setting::kRemoteMaxBodyBytes, "1024");
  settings.set(setting::kRemoteReadTimeoutMs, "300");
  settings.set(setting::kRemoteIdleTimeoutMs, "300");
  settings.set(setting::kRemoteFirstRequestTimeoutMs, "300");
  return settings;
}

class HostileRequestTest : public ::testing::Test {
 protected:
  std::uint16_t port() const { return running_.server.httpPort(); }
  RunningServer running_{tightSettings()};
};

TEST_F(HostileRequestTest, OversizedHeaderIsRefusedWith431) {
  RawConnection connection(port());
  connection.send("GET /datasnap/rest/TProbe/Instance/ HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(4096, 'a') +
                  "\r\n\r\n");
  EXPECT_EQ(connection.readUntilClosed().rfind("HTTP/1.1 431", 0), 0U);
}

TEST_F(HostileRequestTest, OversizedBodyIsRefusedWith413AndNoMethodRuns) {
  // Counted before and after, so a probe object left alive by the refused call would show. The
  // credentials are good, which rules out the login as the cause.
  const int before = probeObjectsAlive;
  auto answer = httpCall(port(), "POST", "/datasnap/rest/TProbe/%22Echo%22/a/", {{"Authorization", goodCredentials()}},
                         std::string(4096, 'b'));
  EXPECT_EQ(answer.status, 413U);
  EXPECT_EQ(probeObjectsAlive, before);
}

TEST_F(HostileRequestTest, ASlowClientIsCutOffAtTheReadTimeOut) {
  RawConnection connection(port());
  // The blank line that ends the header never comes, so the server waits for the rest until it
  // gives up and closes without sending a byte.
  connection.send("GET /datasnap/rest/TProbe/Instance/ HTTP/1.1\r\nHost: x\r\n");
  EXPECT_EQ(connection.readUntilClosed(), "");
}

TEST_F(HostileRequestTest, AnIdleConnectionIsClosed) {
  RawConnection connection(port());
  // Nothing was sent; the read returns once the server closes.
  EXPECT_EQ(connection.readUntilClosed(), "");
}

TEST_F(HostileRequestTest, MalformedHttpIsABadRequest) {
  RawConnection connection(port());
  connection.send("GARBAGE\r\n\r\n");
  EXPECT_EQ(connection.readUntilClosed().rfind("HTTP/1.1 400", 0), 0U);
}

TEST_F(HostileRequestTest, InvalidPercentEncodingIsABadRequestAndNoMethodRuns) {
  const int before = probeObjectsAlive;
  // %ZZ has no hex digits, %C3 starts a two-byte UTF-8 character whose second byte is missing, and
  // a lone % has no digits at all.
  for (const char* target :
       {"/datasnap/rest/TProbe/Echo/%ZZ/x/", "/datasnap/rest/TProbe/Echo/%C3/x/", "/datasnap/rest/TProbe/Echo/%/x/"}) {
    auto answer = httpGet(port(), target, {{"Authorization", goodCredentials()}});
    EXPECT_EQ(answer.status, 400U) << target;
  }
  EXPECT_EQ(probeObjectsAlive, before);
}

TEST_F(HostileRequestTest, FileRequestsCannotLeaveTheWebRoot) {
  const auto root = std::filesystem::current_path();
  // The encoded forms decode to ".." and "/", so they test that the rules apply after decoding.
  // Either 400 or 404 counts as a refusal.
  for (const char* target : {"/../../../../etc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
                             "/..%2f..%2f..%2fetc%2fpasswd", "/%2Fetc%2Fpasswd", "/.git/config"}) {
    auto answer = httpGet(port(), target);
    EXPECT_TRUE(answer.status == 404U || answer.status == 400U) << target << " " << answer.status;
    EXPECT_EQ(answer.body.find("root:"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace korvo::platform::datasnap
