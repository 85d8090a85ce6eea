/*
 * Tests how failed logins are counted by caller address, turned into penalties and reported,
 * without a server or a socket. A fixture hands the gate a clock that moves only when a test moves
 * it, and collects the lines the gate reports, so penalties of minutes are checked without
 * waiting. Tests make wrong and right attempts from chosen addresses, then read the gate's
 * figures. A right attempt is also a probe: it passes only when the address is not in a penalty,
 * and passing clears that address's failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/datasnap/login_gate.h"

namespace korvo::platform::datasnap {
namespace {

using namespace std::chrono_literals;
using boost::asio::ip::make_address;

constexpr const char* kUser = "korvo";
constexpr const char* kPassword = "qelun7362=";

// A gate on a clock the test moves, with the lines it reports.
struct GateFixture {
  // Both callbacks capture this, so a fixture has to stay at the address where it was built.
  explicit GateFixture(LoginPenaltyRules rules = {})
      : gate(
            credentials, rules, [this](std::string_view line) { reports.emplace_back(line); }, [this] { return now; }) {
  }

  bool wrong(const char* address) { return gate.admits(make_address(address), kUser, "guess"); }
  bool right(const char* address) { return gate.admits(make_address(address), kUser, kPassword); }

  AuthenticationManager credentials{kUser, kPassword};
  std::chrono::steady_clock::time_point now{1h};
  std::vector<std::string> reports;
  // Declared last so that the credentials, the clock and the report list already exist when the
  // gate is built with them.
  LoginGate gate;
};

TEST(LoginGate, TooManyWrongLoginsRefuseEvenTheRightOneUntilThePenaltyEnds) {
  GateFixture fixture;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(fixture.wrong("192.0.2.7"));
  EXPECT_TRUE(fixture.right("192.0.2.7")) << "four failures are allowed";
  // The success above cleared the first four failures, so five new ones are needed. The fifth
  // starts the penalty.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(fixture.wrong("192.0.2.7"));
  EXPECT_FALSE(fixture.right("192.0.2.7")) << "in a penalty nothing is compared";
  EXPECT_TRUE(fixture.right("192.0.2.8")) << "another address is not slowed";

  // The penalty lasts 10 s: refused at 9 s, admitted at 10 s. The refused attempt in between does
  // not lengthen it.
  fixture.now += 9s;
  EXPECT_FALSE(fixture.right("192.0.2.7"));
  fixture.now += 1s;
  EXPECT_TRUE(fixture.right("192.0.2.7")) << "the penalty ends by itself";

  const auto figures = fixture.gate.figures();
  // 4 + 5 wrong passwords were compared. The two right ones refused during the penalty are counted
  // separately, as they were not compared.
  EXPECT_EQ(figures.refusedCredentials, 9u);
  EXPECT_EQ(figures.refusedInPenalty, 2u);
  EXPECT_EQ(figures.penaltiesStarted, 1u);
  EXPECT_EQ(figures.sourcesTracked, 0u) << "a correct login forgets its address's failures";
}

TEST(LoginGate, FailuresFurtherApartThanTheWindowNeverAddUp) {
  GateFixture fixture;
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(fixture.wrong("192.0.2.7"));
    // A step of 61 s after each fourth failure passes the 60 s window, so 20 failures never make
    // five within one window.
    if (i % 4 == 3) fixture.now += 61s;
  }
  EXPECT_TRUE(fixture.right("192.0.2.7"));
  EXPECT_EQ(fixture.gate.figures().penaltiesStarted, 0u);
}

TEST(LoginGate, EachRepeatDoublesThePenaltyUpToTheLongestAndAForgottenAddressStartsAgain) {
  LoginPenaltyRules rules;
  rules.firstPenalty = 10s;
  rules.longestPenalty = 60s;
  GateFixture fixture(rules);
  // The penalty each round gets: measured by when the right password passes again.
  for (const auto expected : {10s, 20s, 40s, 60s, 60s}) {
    for (int i = 0; i < 5; ++i) fixture.wrong("2001:db8::7");
    fixture.now += expected - 1s;
    EXPECT_FALSE(fixture.right("2001:db8::7")) << expected.count();
    fixture.now += 1s;
    // Without logging in (which would forget the address) the next round follows.
    EXPECT_EQ(fixture.gate.figures().sourcesInPenalty, 0u) << expected.count();
  }
  fixture.now += 60s;  // the longest penalty after the last: forgotten
  for (int i = 0; i < 5; ++i) fixture.wrong("2001:db8::7");
  // Passing after 10 s proves that the history is gone, since a remembered address would have been
  // given 60 s again.
  fixture.now += 10s;
  EXPECT_TRUE(fixture.right("2001:db8::7"));
}

TEST(LoginGate, AnIpv4CallerOnADualStackSocketIsTheSameCaller) {
  GateFixture fixture;
  for (int i = 0; i < 5; ++i) fixture.wrong("::ffff:192.0.2.7");
  EXPECT_FALSE(fixture.right("192.0.2.7"));
  ASSERT_FALSE(fixture.reports.empty());
  // The spaces around the address matter: the mapped form has a colon before 192, so it would not
  // match.
  EXPECT_NE(fixture.reports.back().find(" 192.0.2.7 "), std::string::npos) << fixture.reports.back();
}

// 100,000 addresses failing once each, as a flood from a network would:
// the table stays at its bound, the address already in a penalty stays in it,
// and a till's correct login passes throughout.
TEST(LoginGate, AFloodOfAddressesNeitherGrowsTheTableNorLiftsAPenaltyNorSlowsATill) {
  LoginPenaltyRules rules;
  rules.maxSources = 64;
  // Ten minutes outlasts the flood, which takes 100,000 x 1 ms = 100 s on the test clock, so the
  // first address must still be refused at the end.
  rules.longestPenalty = 10min;
  rules.firstPenalty = 10min;
  GateFixture fixture(rules);
  for (int i = 0; i < 5; ++i) fixture.wrong("10.0.0.1");
  for (std::uint32_t i = 0; i < 100'000; ++i) {
    const auto address = boost::asio::ip::address_v4(0x0b000000U + i);  // 11.0.0.0 on
    EXPECT_FALSE(fixture.gate.admits(address, kUser, "guess"));
    if (i % 10'000 == 0) {
      EXPECT_TRUE(fixture.right("10.0.0.2")) << i;
      EXPECT_FALSE(fixture.right("10.0.0.1")) << i;
    }
    // At 1 ms a step, the 60 s window covers far more than 64 addresses, so the table has to hold
    // its bound while recent failures keep arriving.
    fixture.now += 1ms;
  }
  const auto figures = fixture.gate.figures();
  EXPECT_LE(figures.sourcesTracked, 64u);
  EXPECT_EQ(figures.sourcesInPenalty, 1u);
  // The five failures of the first address plus 100,000 from the flood. Its right passwords
  // refused during the penalty do not count here.
  EXPECT_EQ(figures.refusedCredentials, 100'005u);
  EXPECT_FALSE(fixture.right("10.0.0.1"));
}

TEST(LoginGate, ATableFullOfPenaltiesRefusesNewAddressesWithoutCountingThem) {
  LoginPenaltyRules rules;
  rules.maxSources = 16;
  rules.failuresAllowed = 1;
  GateFixture fixture(rules);
  // With one failure allowed, each of the 16 addresses goes straight into a penalty, which leaves
  // no entry that could make way for another.
  for (int i = 0; i < 16; ++i) fixture.wrong(("10.0.0." + std::to_string(i + 1)).c_str());
  EXPECT_FALSE(fixture.wrong("10.0.1.1"));
  EXPECT_TRUE(fixture.right("10.0.1.1")) << "an address not counted is never penalised";
  EXPECT_EQ(fixture.gate.figures().sourcesNotTracked, 1u);
  EXPECT_EQ(fixture.gate.figures().sourcesInPenalty, 16u);
}

TEST(LoginGate, ReportsNameTheAddressAndAreLimitedEachMinuteWithTheRestCounted) {
  LoginPenaltyRules rules;
  rules.reportsPerMinute = 3;
  GateFixture fixture(rules);
  fixture.wrong("192.0.2.1");
  EXPECT_EQ(fixture.reports, std::vector<std::string>{
                                 "Remote login from 192.0.2.1 refused: wrong user or password (1 of 5 within 60 s)"});
  for (int i = 0; i < 4; ++i) fixture.wrong("192.0.2.1");
  ASSERT_EQ(fixture.reports.size(), 3u);
  EXPECT_EQ(fixture.reports[2], "Remote login from 192.0.2.1 refused: wrong user or password (3 of 5 within 60 s)");
  for (int i = 0; i < 1000; ++i) fixture.right("192.0.2.1");
  EXPECT_EQ(fixture.reports.size(), 3u) << "a flood of refusals is not a flood of lines";
  // Failures four and five found the three lines used up, and the 1000 attempts in the penalty
  // followed: 2 + 1000 = 1002.
  EXPECT_EQ(fixture.gate.figures().reportsWithheld, 1002u);

  fixture.now += 60s;
  fixture.gate.reportWithheld();
  ASSERT_EQ(fixture.reports.size(), 4u);
  EXPECT_EQ(fixture.reports[3], "Remote logins: 1002 refusals in the last minute not reported one by one");
  // The summary above reset the count, so a second call adds no line.
  fixture.gate.reportWithheld();
  EXPECT_EQ(fixture.reports.size(), 4u) << "nothing more to say";
}

TEST(LoginGate, ThePenaltyLineSaysHowLongAndWhy) {
  LoginPenaltyRules rules;
  rules.firstPenalty = 1500ms;
  GateFixture fixture(rules);
  for (int i = 0; i < 5; ++i) fixture.wrong("192.0.2.1");
  // The clock has not moved since the penalty began, so the line must give the full 1.5 s as
  // remaining.
  fixture.wrong("192.0.2.1");
  ASSERT_EQ(fixture.reports.size(), 6u);
  // The fifth failure reports the penalty in place of the usual wrong-password line, so six
  // attempts give six lines.
  EXPECT_EQ(fixture.reports[4],
            "Remote logins from 192.0.2.1 refused unchecked for 1.5 s: 5 wrong user names or passwords within 60 s");
  EXPECT_EQ(fixture.reports[5], "Remote login from 192.0.2.1 refused unchecked: in a penalty for 1.5 s more");
}

}  // namespace
}  // namespace korvo::platform::datasnap
