#include <gtest/gtest.h>

#include <set>
#include <thread>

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
  EXPECT_FALSE(sessions.close(session->id()));
  EXPECT_EQ(sessions.find("1.2.3"), nullptr);
}

TEST(SessionManager, IdsHaveTheDottedLayoutAndDoNotRepeat) {
  SessionManager sessions(60s, 1000);
  std::set<std::string> ids;
  for (int i = 0; i < 500; ++i) {
    auto id = sessions.create()->id();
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
  EXPECT_EQ(sessions.find(id), nullptr);
  EXPECT_EQ(sessions.size(), 0U);
}

TEST(SessionManager, SweepReleasesExpiredSessions) {
  SessionManager sessions(50ms, 10);
  sessions.create();
  sessions.create();
  std::this_thread::sleep_for(120ms);
  EXPECT_EQ(sessions.sweep(), 2U);
  EXPECT_EQ(sessions.size(), 0U);
}

TEST(SessionManager, TheCapEndsTheLeastRecentlyUsedSession) {
  SessionManager sessions(60s, 2);
  auto first = sessions.create()->id();
  auto second = sessions.create()->id();
  ASSERT_NE(sessions.find(first), nullptr);  // first is now the more recent
  auto third = sessions.create()->id();
  EXPECT_EQ(sessions.size(), 2U);
  EXPECT_NE(sessions.find(first), nullptr);
  EXPECT_EQ(sessions.find(second), nullptr);
  EXPECT_NE(sessions.find(third), nullptr);
}

}  // namespace
}  // namespace korvo::platform::datasnap
