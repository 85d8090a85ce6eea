// The small operating-system layers of the system utilities.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/error.h"
#include "platform/file_system_id.h"
#include "platform/network_interfaces.h"
#include "platform/process_launch.h"
#include "platform/process_list.h"
#include "platform/process_termination.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

TEST(NetworkInterfaces, ListsThisMachinesIPv4AddressesOnce) {
  const auto addresses = localIPv4Addresses();
  // Loopback belongs to the list too, which gives the test one address to expect on any machine.
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
  for (const auto& address : addresses) {
    in_addr lido{};
    // inet_pton answers 1 only for a dotted IPv4 address, so an interface name or an IPv6 address
    // fails here.
    EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &lido), 1) << address;
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), address), 1) << address;
  }
}

TEST(FileSystemId, IsTheSameAcrossOneFileSystemAndEmptyForNoPath) {
  korvo::testing::TempDir dir;
  std::ofstream(dir.path() / "a") << "x";
  // Checked first because two empty results would also compare equal on the next line.
  EXPECT_TRUE(fileSystemId(dir.path().string()).has_value());
  EXPECT_EQ(fileSystemId((dir.path() / "a").string()), fileSystemId(dir.path().string()));
  EXPECT_FALSE(fileSystemId((dir.path() / "ausente").string()).has_value());
}

TEST(ProcessTermination, SignalsOnlyTheProgramThatWasListed) {
  korvo::testing::TempDir dir;
  korvo::testing::ChildProcess filho(korvo::testing::programaChamado(dir.path(), "termina"), {"30"});
  const auto id = static_cast<std::uint32_t>(filho.pid());
  std::optional<std::string> program;
  // A new process may still show its parent's program until it has started its own, so this waits
  // up to 500 x 10 ms = 5 s for the expected name.
  for (int tentativa = 0; tentativa < 500; ++tentativa) {
    program = processExecutable(id);
    if (program && program->ends_with("/termina")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(program && program->ends_with("/termina"));

  EXPECT_FALSE(terminateProcess({id, "/outro/programa"}));  // its id now runs something else
  // The refused call must leave the child running the same program.
  EXPECT_EQ(processExecutable(id), program);
  EXPECT_TRUE(terminateProcess({id, *program}));
  siginfo_t info{};
  // WNOWAIT waits for the end but leaves the child unreaped. Its id therefore cannot pass to
  // another process before the last terminateProcess call asks about it.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(filho.pid()), &info, WEXITED | WNOWAIT), 0);
  // For a child ended by a signal, si_status holds the signal's number.
  EXPECT_EQ(info.si_status, SIGKILL);
  EXPECT_FALSE(terminateProcess({id, *program}));  // ended: no program to check any more
  EXPECT_EQ(currentProcessId(), static_cast<std::uint32_t>(::getpid()));
}

TEST(ProcessLaunch, NamesTheProgramThatCannotStart) {
  korvo::testing::TempDir dir;
  const auto semPermissao = dir.path() / "sem-permissao";
  std::ofstream(semPermissao) << "#!/bin/sh\n";
  fs::permissions(semPermissao, fs::perms::owner_read | fs::perms::owner_write);
  // Two ways to fail: a file that exists without execute permission, and one that does not exist.
  // The error must name the path in both.
  for (const auto& program : {semPermissao, dir.path() / "ausente"}) {
    try {
      startDetached(program);
      ADD_FAILURE() << "started " << program;
    } catch (const Error& erro) {
      EXPECT_NE(std::string(erro.what()).find(program.string()), std::string::npos) << erro.what();
    }
  }
}

TEST(ProcessLaunch, StartsAProgramThatIsNoChildOfOurs) {
  korvo::testing::TempDir dir;
  const auto marca = dir.path() / "rodou";
  const auto program = dir.path() / "marca.sh";
  // Leaves a file saying who its parent is.
  std::ofstream(program) << "#!/bin/sh\necho \"$PPID\" > '" << marca.string() << ".tmp' && mv '" << marca.string()
                         << ".tmp' '" << marca.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);

  startDetached(program);
  // The script writes to a .tmp name and renames it, so once the file exists its content is
  // complete. The wait is at most 5 s.
  for (int tentativa = 0; tentativa < 500 && !fs::exists(marca); ++tentativa) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(marca));
  std::ifstream entrada(marca);
  long pai = 0;
  entrada >> pai;
  // A direct child would have written this test's own pid.
  EXPECT_NE(pai, static_cast<long>(::getpid()));
}

}  // namespace
}  // namespace korvo::platform
