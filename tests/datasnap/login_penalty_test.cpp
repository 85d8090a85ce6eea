#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/datasnap/tcp_client.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap::testing {
namespace {

constexpr const char* kCall = "/datasnap/rest/TProbe/Instance/";

// A server whose penalties outlast the test, with the lines it reports.
struct GuardedServer {
  static Settings settings(const char* sources) {
    auto settings = loopbackSettings();
    settings.set(setting::kRemoteLoginPenaltyMs, "600000");
    settings.set(setting::kRemoteLoginSources, sources);
    return settings;
  }

  explicit GuardedServer(const char* sources = "16384") : server(settings(sources), {probeClass()}) {
    server.setLoginReport([this](std::string_view line) {
      const std::scoped_lock hold(lock);
      reports.emplace_back(line);
    });
    server.setHttpPort(0);
    server.start();
  }

  bool reported(const std::string& part) {
    const std::scoped_lock hold(lock);
    for (const auto& line : reports) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::mutex lock;
  std::vector<std::string> reports;
  Server server;
};

// The guesser keeps its connection and sends 10,000 wrong passwords as fast
// as it can; only the first five are ever compared. A till on another
// address is answered all along.
TEST(LoginPenalties, TenThousandGuessesFromOneAddressAreComparedFiveTimesWhileATillElsewhereIsAnswered) {
  GuardedServer guarded;
  const auto port = guarded.server.httpPort();
  HttpClientFrom guesser(port, "127.0.0.2");
  HttpClientFrom till(port, "127.0.0.3");
  int refused = 0;
  for (int guess = 0; guess < 10'000; ++guess) {
    const auto answer = guesser.get(kCall, {{"Authorization", basic("korvo", "guess" + std::to_string(guess))}});
    refused += answer.status == 401 ? 1 : 0;
    if (guess % 1000 == 0) {
      EXPECT_EQ(till.get(kCall, {{"Authorization", goodCredentials()}}).status, 200u) << guess;
    }
  }
  EXPECT_EQ(refused, 10'000);
  EXPECT_EQ(guesser.get(kCall, {{"Authorization", goodCredentials()}}).status, 401u)
      << "the right password from the guessing address is not even compared";

  const auto logins = guarded.server.figures().logins;
  EXPECT_EQ(logins.refusedCredentials, 5u);
  EXPECT_EQ(logins.refusedInPenalty, 9'996u);
  EXPECT_EQ(logins.penaltiesStarted, 1u);
  EXPECT_TRUE(guarded.reported("Remote logins from 127.0.0.2 refused unchecked for 600 s"));
  EXPECT_FALSE(guarded.reported("127.0.0.3"));
}

// One gate for both transports: guesses over TCP put the address in a penalty
// for HTTP too, and a header that is not Basic credentials is no guess.
TEST(LoginPenalties, GuessesOverTcpCountForHttpAndMalformedCredentialsDoNotCount) {
  GuardedServer guarded;
  const auto http = guarded.server.httpPort();
  HttpClientFrom local(http, "127.0.0.1");
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(local.get(kCall, {{"Authorization", "Basic !!!"}}).status, 401u);
  }
  EXPECT_EQ(guarded.server.figures().logins.refusedCredentials, 0u);

  for (int i = 0; i < 5; ++i) {
    EXPECT_THROW(TcpClient("127.0.0.1", guarded.server.tcpPort(), "korvo", "guess"), Error);
  }
  EXPECT_THROW(TcpClient("127.0.0.1", guarded.server.tcpPort(), "korvo", "qelun7362="), Error);
  EXPECT_EQ(local.get(kCall, {{"Authorization", goodCredentials()}}).status, 401u);
  HttpClientFrom other(http, "127.0.0.4");
  EXPECT_EQ(other.get(kCall, {{"Authorization", goodCredentials()}}).status, 200u);
  EXPECT_EQ(guarded.server.figures().logins.penaltiesStarted, 1u);
}

// Two thousand addresses failing once each against a table of 64: it stays
// at its bound and a till's calls go on.
TEST(LoginPenalties, ManyAddressesFailingOnceKeepTheTableAtItsBound) {
  GuardedServer guarded("64");
  const auto port = guarded.server.httpPort();
  HttpClientFrom till(port, "127.0.0.3");
  for (int i = 0; i < 2000; ++i) {
    HttpClientFrom stranger(port, "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    EXPECT_EQ(stranger.get(kCall, {{"Authorization", basic("korvo", "guess")}}).status, 401u);
    if (i % 200 == 0) {
      EXPECT_EQ(till.get(kCall, {{"Authorization", goodCredentials()}}).status, 200u) << i;
    }
  }
  const auto logins = guarded.server.figures().logins;
  EXPECT_EQ(logins.refusedCredentials, 2000u);
  EXPECT_LE(logins.sourcesTracked, 64u);
  EXPECT_EQ(logins.penaltiesStarted, 0u);
}

}  // namespace
}  // namespace korvo::platform::datasnap::testing
