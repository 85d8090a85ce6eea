// How a new ERP attachment reaches its server: which connection texts name a
// TCP server, and a host that drops packets failing within the connect
// time-out instead of the system's SYN retries.
#include "platform/firebird/server_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/firebird/connection.h"
#include "platform/firebird/firebird_error.h"
#include "platform/firebird/statement_watch.h"
#include "tests/support/blackhole_listener.h"

namespace korvo::platform::firebird {
namespace {

using namespace std::chrono_literals;

// Firebird's isc_network_error.
constexpr std::intptr_t kNetworkError = 335544721;

// A text that names a TCP server must yield host and port as text, and the others must yield
// nullopt. A missing port becomes 3050, a service name such as gds_db stays a name, and the
// brackets around an IPv6 host are dropped: [::1]/3052 gives ::1 and 3052.
TEST(ServerAddress, IsReadFromEveryFormOfTheConnectionText) {
  struct Case {
    std::string database;
    std::optional<ServerAddress> expected;
  };
  const Case cases[] = {
      {"192.168.0.10/3050:C:\\ERP\\LOJA.FDB", ServerAddress{"192.168.0.10", "3050"}},
      {"erp-server/3051:/dados/loja.fdb", ServerAddress{"erp-server", "3051"}},
      {"erp-server/gds_db:/dados/loja.fdb", ServerAddress{"erp-server", "gds_db"}},
      {"erp-server:/dados/loja.fdb", ServerAddress{"erp-server", "3050"}},
      {"[::1]/3052:/dados/loja.fdb", ServerAddress{"::1", "3052"}},
      {"[fe80::1]:/dados/loja.fdb", ServerAddress{"fe80::1", "3050"}},
      {"inet://erp-server:3053//dados/loja.fdb", ServerAddress{"erp-server", "3053"}},
      {"INET4://10.1.1.1/loja", ServerAddress{"10.1.1.1", "3050"}},
      {"inet6://[::1]:3054/loja", ServerAddress{"::1", "3054"}},
      // Without a host the client reaches the local server on its own port.
      {"/dados/loja.fdb", std::nullopt},
      {"/dados/odd:name.fdb", std::nullopt},
      {"loja.fdb", std::nullopt},
      {":loja.fdb", std::nullopt},
      {"loja.fdb:", std::nullopt},
      {"inet:///dados/loja.fdb", std::nullopt},
      // Not TCP, or not a form the client reads as a server.
      {"xnet://loja", std::nullopt},
      {"\\\\erp-server\\dados\\loja.fdb", std::nullopt},
      {"erp-server/:loja.fdb", std::nullopt},
      {"[::1:loja.fdb", std::nullopt},
  };
  for (const auto& [database, expected] : cases) {
    SCOPED_TRACE(database);
    const auto address = serverAddressOf(database);
    // This is an assertion because the lines below dereference both sides. After it, either both
    // hold a value or both are empty, and the empty pairs are skipped.
    ASSERT_EQ(address.has_value(), expected.has_value());
    if (!address) continue;
    EXPECT_EQ(address->host, expected->host);
    EXPECT_EQ(address->port, expected->port);
  }
}

TEST(ServerProbe, AHostThatDropsPacketsFailsTheAttachWithinTheConnectTimeoutAndMarksTheServerDown) {
  testing::BlackholeListener blackhole;
  ConnectionOptions options;
  options.database = "127.0.0.1/" + std::to_string(blackhole.port()) + ":/dados/loja.fdb";
  options.password = "unused";
  // The same limit appears in the message checked below as 300 ms, so the two must change
  // together.
  options.connectTimeout = 300ms;
  options.watch = std::make_shared<StatementWatch>();
  Connection connection(options);
  try {
    connection.open();
    // FAIL records the failure and returns from the test. It does not throw here, so the catch
    // below cannot mistake it for the expected error.
    FAIL() << "attached to a host that drops packets";
  } catch (const FirebirdError& error) {
    EXPECT_EQ(error.code(), kNetworkError);
    EXPECT_EQ(std::string(error.what()), "Cannot reach the ERP server: Cannot connect to 127.0.0.1:" +
                                             std::to_string(blackhole.port()) + ": no answer within 300 ms");
  }
  EXPECT_FALSE(connection.isOpen());
  // The watch is held by shared_ptr, so what the connection recorded on it during the failed open
  // can still be read here after the exception.
  EXPECT_EQ(options.watch->figures().server.state(), metrics::Reachability::State::down);
}

// Calls the probe directly, without a Connection. The port part is neither a number nor a known
// service, so the error has to carry that name back.
TEST(ServerProbe, AnUnknownServiceNameIsRefusedWithItsName) {
  try {
    probeServer("127.0.0.1/no-such-service:/dados/loja.fdb", 300ms);
    FAIL() << "probed an unknown service";
  } catch (const FirebirdError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot reach the ERP server 127.0.0.1: no TCP port 'no-such-service'");
  }
}

}  // namespace
}  // namespace korvo::platform::firebird
