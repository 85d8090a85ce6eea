/*
 * Checks how sessions are created, found, closed and ended by time or by number. A new session
 * starts on probation, and the first find() of its id promotes it to a protected tier, so find()
 * is both a lookup and a use that changes what is ended next. The constructor takes the idle
 * time-out, the cap on sessions and, optionally, a shorter time-out for probation. Tests of expiry
 * sleep for more than twice the time-out.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/datasnap/session_manager.h"

namespace korvo::platform::datasnap {
namespace {

using namespace std::chrono_literals;

TEST(SessionManager, FindsAndClosesSessions) {
  SessionManager sessions(60s, 10);
  auto session = sessions.create();
  EXPECT_EQ(sessions.find(session->id()), session);
  EXPECT_TRUE(sessions.close(session->id()));
  EXPECT_EQ(sessions.find(session->id()), nullptr);
  // Closing twice is harmless: the second call reports that there was nothing to close.
  EXPECT_FALSE(sessions.close(session->id()));
  EXPECT_EQ(sessions.find("1.2.3"), nullptr);
}

TEST(SessionManager, IdsHaveTheDottedLayoutAndDoNotRepeat) {
  SessionManager sessions(60s, 1000);
  std::set<std::string> ids;
  for (int i = 0; i < 500; ++i) {
    auto id = sessions.create()->id();
    // Two dots separate three groups of digits.
    EXPECT_EQ(std::count(id.begin(), id.end(), '.'), 2) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789."), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 500U);
}

TEST(SessionManager, ExpiredSessionsAreGone) {
  SessionManager sessions(50ms, 10);
  auto id = sessions.create()->id();
  std::this_thread::sleep_for(120ms);
  // An expired session is not handed out even though sweep() has not run.
  EXPECT_EQ(sessions.find(id), nullptr);
  EXPECT_EQ(sessions.size(), 0U);
}

TEST(SessionManager, SweepReleasesExpiredSessions) {
  SessionManager sessions(50ms, 10);
  sessions.create();
  sessions.create();
  std::this_thread::sleep_for(120ms);
  // The result is the number of sessions ended by this sweep.
  EXPECT_EQ(sessions.sweep(), 2U);
  EXPECT_EQ(sessions.size(), 0U);
}

TEST(SessionManager, TheCapEndsTheLeastRecentlyUsedSession) {
  SessionManager sessions(60s, 2);
  auto first = sessions.create()->id();
  auto second = sessions.create()->id();
  ASSERT_NE(sessions.find(first), nullptr);  // first is now the more recent
  // The cap of 2 is reached, so this creation ends second, which was not used since it was made,
  // although first is older.
  auto third = sessions.create()->id();
  EXPECT_EQ(sessions.size(), 2U);
  EXPECT_NE(sessions.find(first), nullptr);
  EXPECT_EQ(sessions.find(second), nullptr);
  EXPECT_NE(sessions.find(third), nullptr);
}

TEST(SessionManager, ASessionNeverSentBackEndsAtTheProbationTimeOut) {
  SessionManager sessions(60s, 10, 50ms);
  auto oneShot = sessions.create()->id();
  auto kept = sessions.create()->id();
  // This find() takes kept off probation, which leaves one session there. After 120 ms the 50 ms
  // limit has passed for oneShot, while kept has the full 60s.
  ASSERT_NE(sessions.find(kept), nullptr);
  EXPECT_EQ(sessions.probationSize(), 1U);
  std::this_thread::sleep_for(120ms);
  EXPECT_EQ(sessions.sweep(), 1U);
  EXPECT_EQ(sessions.find(oneShot), nullptr);
  EXPECT_NE(sessions.find(kept), nullptr);
}

TEST(SessionManager, ABurstOfNewSessionsNeverEndsAProtectedOne) {
  SessionManager sessions(60s, 8, 60s);
  std::vector<std::string> kept;
  // Six of 8 is three quarters, which leaves two places for which the 1000 new sessions below
  // compete among themselves.
  for (int i = 0; i < 6; ++i) {  // the protected tier's share of 8
    kept.push_back(sessions.create()->id());
    ASSERT_NE(sessions.find(kept.back()), nullptr);
  }
  for (int i = 0; i < 1000; ++i) sessions.create();
  EXPECT_EQ(sessions.size(), 8U);
  for (const auto& id : kept) EXPECT_NE(sessions.find(id), nullptr) << id;
}

TEST(SessionManager, AFullProtectedTierEndsItsLeastRecentlyUsedOnPromotion) {
  SessionManager sessions(60s, 4, 60s);  // three protected at most
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(sessions.create()->id());
  // The fourth find() promotes into a tier that already holds three, so ids[0], used longest ago,
  // is ended. That leaves 3 sessions although the cap is 4.
  for (const auto& id : ids) ASSERT_NE(sessions.find(id), nullptr);
  EXPECT_EQ(sessions.size(), 3U);
  EXPECT_EQ(sessions.find(ids[0]), nullptr);
}

}  // namespace
}  // namespace korvo::platform::datasnap
