// The bookkeeping behind "connections that never send a request make room":
// who is closed, in which order, and who never is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/datasnap/connection_set.h"

namespace korvo::platform::datasnap {
namespace {

class FakeConnection final : public TrackedConnection {
 public:
  explicit FakeConnection(ConnectionSet& set) : set_(set) {}
  ~FakeConnection() override { set_.remove(this); }
  void close() override { closed = true; }
  bool closed = false;

 private:
  ConnectionSet& set_;
};

struct Arrival {
  std::string address;
  bool establishes;  // sends its first request header before the next arrives
};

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

TEST_P(ConnectionSetRoom, ClosesTheOldestFreshConnectionAndNeverAnEstablishedOne) {
  const auto& c = GetParam();
  ConnectionSet set(c.capacity, c.perAddress);
  std::vector<std::shared_ptr<FakeConnection>> connections;
  std::vector<bool> admitted;
  for (const auto& arrival : c.arrivals) {
    auto connection = std::make_shared<FakeConnection>(set);
    admitted.push_back(set.tryAdd(connection, arrival.address));
    if (admitted.back() && arrival.establishes) {
      EXPECT_TRUE(connection->establish());
    }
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
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionSetRoom,
    ::testing::Values(
        RoomCase{"RoomToSpareClosesNobody", 3, 3, {{"a", false}, {"a", false}}, {true, true}, {false, false}},
        RoomCase{"AFullTableClosesTheOldestFresh",
                 2,
                 9,
                 {{"a", false}, {"b", false}, {"c", false}},
                 {true, true, true},
                 {true, false, false}},
        RoomCase{"EstablishedConnectionsAreSkipped",
                 2,
                 9,
                 {{"a", true}, {"b", false}, {"c", false}},
                 {true, true, true},
                 {false, true, false}},
        RoomCase{"AllEstablishedRefusesTheNewcomer",
                 2,
                 9,
                 {{"a", true}, {"b", true}, {"c", false}},
                 {true, true, false},
                 {false, false, false}},
        RoomCase{"AFullAddressClosesItsOwnOldestFresh",
                 9,
                 2,
                 {{"a", false}, {"b", false}, {"a", false}, {"a", false}},
                 {true, true, true, true},
                 {true, false, false, false}},
        RoomCase{"AFullAddressOfEstablishedIsRefusedAlone",
                 9,
                 2,
                 {{"a", true}, {"a", true}, {"a", false}, {"b", false}},
                 {true, true, false, true},
                 {false, false, false, false}},
        RoomCase{"TheNewcomerMayBeClosedForTheNextOne",
                 1,
                 9,
                 {{"a", false}, {"b", false}, {"c", false}},
                 {true, true, true},
                 {true, true, false}}));

TEST(ConnectionSetRoom, AConnectionChosenToMakeRoomCannotEstablishItself) {
  ConnectionSet set(1, 1);
  auto first = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(first, "a"));
  auto second = std::make_shared<FakeConnection>(set);
  ASSERT_TRUE(set.tryAdd(second, "a"));
  EXPECT_TRUE(first->closed);
  EXPECT_FALSE(first->establish());
  EXPECT_TRUE(second->establish());
  EXPECT_TRUE(second->establish());  // once established, it stays so
  first.reset();                     // its late removal leaves the other counted
  EXPECT_EQ(set.size(), 1U);
}

}  // namespace
}  // namespace korvo::platform::datasnap
