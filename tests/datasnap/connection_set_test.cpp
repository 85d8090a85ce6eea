// The bookkeeping behind "callers who never authenticate make room": who is
// closed, in which order, and who never is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/datasnap/connection_set.h"

namespace korvo::platform::datasnap {
namespace {

// Stands in for a network connection and records whether the set closed it. It keeps a reference
// to the set and calls it on destruction, so the set must outlive its connections; the tests
// declare the set first for that reason.
class FakeConnection final : public TrackedConnection {
 public:
  explicit FakeConnection(ConnectionSet& set) : set_(set) {}
  ~FakeConnection() override { set_.remove(this); }
  // Sets a flag and does not call remove, so the set itself has to free the slot of a connection
  // it closes. The size checks in the tests rely on that.
  void close() override { closed = true; }
  bool closed = false;

 private:
  ConnectionSet& set_;
};

// What a connection does before the next one arrives.
enum class Conduct {
  silent,     // sends nothing
  anonymous,  // sends a request without credentials, which is answered
  asking,     // sends a request without credentials, still being answered
  trusted,    // sends a request that authenticates
};

struct Arrival {
  std::string address;
  Conduct conduct;
};

// Must be called on a connection that was admitted and is still open, since beginRequest is
// expected to succeed. Only the anonymous conduct ends its request; asking and trusted leave
// theirs in progress.
void act(TrackedConnection& connection, Conduct conduct) {
  if (conduct == Conduct::silent) return;
  EXPECT_TRUE(connection.beginRequest());
  if (conduct == Conduct::trusted) {
    EXPECT_TRUE(connection.trust());
  }
  if (conduct == Conduct::anonymous) connection.endRequest();
}

// The three vectors run in parallel, one entry per arrival. A refused arrival has false in both
// admitted and closed, because the set turns it away without calling close.
struct RoomCase {
  const char* name;
  std::size_t capacity;
  std::size_t perAddress;
  std::vector<Arrival> arrivals;
  std::vector<bool> admitted;  // per arrival
  std::vector<bool> closed;    // per arrival, after all have arrived
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class ConnectionSetRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(ConnectionSetRoom, ClosesTheLongestIdleUntrustedConnectionAndNeverATrustedOne) {
  const auto& c = GetParam();
  ConnectionSet set(c.capacity, c.perAddress);
  std::vector<std::shared_ptr<FakeConnection>> connections;
  std::vector<bool> admitted;
  for (const auto& arrival : c.arrivals) {
    auto connection = std::make_shared<FakeConnection>(set);
    admitted.push_back(set.tryAdd(connection, arrival.address));
    // A refused connection is not in the set, so it must not begin a request.
    if (admitted.back()) act(*connection, arrival.conduct);
    // Keeping each pointer, even of closed connections, delays the destructors and their remove
    // calls until the checks are done; otherwise the size would fall for the wrong reason.
    connections.push_back(std::move(connection));
  }
  EXPECT_EQ(admitted, c.admitted);
  std::vector<bool> closed;
  for (const auto& connection : connections) closed.push_back(connection->closed);
  EXPECT_EQ(closed, c.closed);
  // A closed connection's slot is free at once; the rest are counted.
  std::size_t open = 0;
  for (std::size_t i = 0; i < connections.size(); ++i) open += admitted[i] && !closed[i] ? 1 : 0;
  EXPECT_EQ(set.size(), open);
  std::uint64_t closedCount = 0;
  for (const bool each : closed) closedCount += each ? 1 : 0;
  // Refusals are not counted as evictions: AllTrustedRefusesTheNewcomer ends with one refusal and
  // evicted() at 0.
  EXPECT_EQ(set.evicted(), closedCount);
}

constexpr auto kSilent = Conduct::silent;
constexpr auto kAnonymous = Conduct::anonymous;
constexpr auto kAsking = Conduct::asking;
constexpr auto kTrusted = Conduct::trusted;

// The two numbers are the capacity and the share per address; a 9 is more than any case reaches,
// so the other limit decides. In AFullAddressClosesItsOwnOldestUntrusted the share is 2: the
// fourth arrival finds "a" with two connections, so the first one is closed, while "b" stays
// because the table has room.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionSetRoom,
    ::testing::Values(
        RoomCase{"RoomToSpareClosesNobody", 3, 3, {{"a", kSilent}, {"a", kSilent}}, {true, true}, {false, false}},
        RoomCase{"AFullTableClosesTheOldestSilent",
                 2,
                 9,
                 {{"a", kSilent}, {"b", kSilent}, {"c", kSilent}},
                 {true, true, true},
                 {true, false, false}},
        RoomCase{"TrustedConnectionsAreSkipped",
                 2,
                 9,
                 {{"a", kTrusted}, {"b", kSilent}, {"c", kSilent}},
                 {true, true, true},
                 {false, true, false}},
        RoomCase{"AnsweredAnonymousCallersMakeRoomToo",
                 2,
                 9,
                 {{"a", kAnonymous}, {"b", kTrusted}, {"c", kSilent}},
                 {true, true, true},
                 {true, false, false}},
        RoomCase{"TheLongestIdleGoesFirst",
                 2,
                 9,
                 {{"a", kSilent}, {"b", kAnonymous}, {"c", kSilent}},
                 {true, true, true},
                 {true, false, false}},
        RoomCase{"AnIdleConnectionGoesBeforeOneBeingAnswered",
                 2,
                 9,
                 {{"a", kAsking}, {"b", kAnonymous}, {"c", kSilent}},
                 {true, true, true},
                 {false, true, false}},
        RoomCase{"OneBeingAnsweredGoesWhenNoneIsIdle",
                 2,
                 9,
                 {{"a", kAsking}, {"b", kTrusted}, {"c", kSilent}},
                 {true, true, true},
                 {true, false, false}},
        RoomCase{"AllTrustedRefusesTheNewcomer",
                 2,
                 9,
                 {{"a", kTrusted}, {"b", kTrusted}, {"c", kSilent}},
                 {true, true, false},
                 {false, false, false}},
        RoomCase{"AFullAddressClosesItsOwnOldestUntrusted",
                 9,
                 2,
                 {{"a", kSilent}, {"b", kSilent}, {"a", kAnonymous}, {"a", kSilent}},
                 {true, true, true, true},
                 {true, false, false, false}},
        RoomCase{"AFullAddressOfTrustedIsRefusedAlone",
                 9,
                 2,
                 {{"a", kTrusted}, {"a", kTrusted}, {"a", kSilent}, {"b", kSilent}},
                 {true, true, false, true},
                 {false, false, false, false}},
        RoomCase{"TheNewcomerMayBeClosedForTheNextOne",
                 1,
                 9,
                 {{"a", kSilent}, {"b", kSilent}, {"c", kSilent}},
                 {true, true, true},
                 {true, true, false}}));

TEST(ConnectionSetRoom, AnOlderConnectionThatAskedLatelyOutlivesAYoungerSilentOne) {
  ConnectionSet set(2, 9);
  auto older = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(older, "a"));
  auto younger = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(younger, "b"));
  // The finished request makes the older connection the one used most recently. Idle time
  // therefore counts from the last activity, not from arrival, and the younger silent one is
  // chosen.
  act(*older, Conduct::anonymous);
  auto newcomer = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(newcomer, "c"));
  EXPECT_FALSE(older->closed);
  EXPECT_TRUE(younger->closed);
}

TEST(ConnectionSetRoom, AConnectionChosenToMakeRoomCannotGoOnNorBeTrusted) {
  ConnectionSet set(1, 1);
  auto first = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(first, "a"));
  auto second = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(second, "a"));
  EXPECT_TRUE(first->closed);
  // The evicted object is still alive through its pointer, as it would be with a request just
  // arriving. Both calls must return false so that its owner stops instead of going on without a
  // slot.
  EXPECT_FALSE(first->beginRequest());
  EXPECT_FALSE(first->trust());
  EXPECT_TRUE(second->beginRequest());
  EXPECT_TRUE(second->trust());
  second->endRequest();
  EXPECT_TRUE(second->trusted());  // once trusted, it stays so
  EXPECT_TRUE(second->beginRequest());
  // Destroys the evicted connection, which calls remove a second time for a slot already freed.
  // The size must stay 1; counting down again would let in more connections than the capacity of
  // 1.
  first.reset();  // its late removal leaves the other counted
  EXPECT_EQ(set.size(), 1U);
}

}  // namespace
}  // namespace korvo::platform::datasnap
