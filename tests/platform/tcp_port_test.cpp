// Whether a TCP port can be listened on, and which process holds it, on
// loopback ports the system chose.
#include "platform/tcp_port.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/error.h"
#include "platform/process_list.h"
#include "tests/support/loopback.h"

namespace korvo::platform {
namespace {

using korvo::testing::loopback;
using korvo::testing::Socket;

// A socket of this process on a loopback port the system chose, listening or only bound.
struct Bound {
  Socket socket;
  std::uint16_t port = 0;
  explicit Bound(bool listening) {
    auto address = loopback(0);
    ::bind(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (listening) ::listen(socket.fd, 1);
    socklen_t size = sizeof address;
    ::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
};

TEST(TcpPort, AListenerMakesThePortTakenAndNamesItsProcess) {
  std::optional<Bound> listener(std::in_place, true);
  const auto port = listener->port;
  EXPECT_EQ(tryListen("127.0.0.1", port), std::errc::address_in_use);
  EXPECT_EQ(tryListen("0.0.0.0", port), std::errc::address_in_use);
  const auto sockets = listeningSockets(port);
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_EQ(holdsSocket(currentProcessId(), sockets), true);

  listener.reset();
  EXPECT_TRUE(listeningSockets(port).empty());
  EXPECT_EQ(tryListen("127.0.0.1", port), std::error_code());
  EXPECT_EQ(holdsSocket(currentProcessId(), sockets), false);
}

// Only listeners count: a socket bound for an outgoing connection holds no port for a server.
TEST(TcpPort, ASocketOnlyBoundIsNoListener) {
  Bound bound(false);
  EXPECT_TRUE(listeningSockets(bound.port).empty());
}

TEST(TcpPort, TheOpenFilesOfAProcessThatDoesNotExistCannotBeRead) {
  EXPECT_EQ(holdsSocket(0, std::vector<std::uint64_t>{1}), std::nullopt);
}

TEST(TcpPort, OnlyANumericAddressIsAccepted) {
  EXPECT_THROW(tryListen("localhost", 1), Error);
  EXPECT_THROW(tryListen("", 1), Error);
}

TEST(TcpPort, IPv6AddressesAreProbedToo) {
  std::uint16_t port = 0;
  {
    Bound gone(false);
    port = gone.port;
  }
  const auto result = tryListen("::1", port);
  // A machine without IPv6 loopback answers that the address is not available.
  EXPECT_TRUE(!result || result == std::errc::address_not_available ||
              result == std::errc::address_family_not_supported)
      << result.message();
}

}  // namespace
}  // namespace korvo::platform
