// The checks of --check that need no server: the web root, a port on
// loopback, and the texts of the settings and stations lines.
#include "service/installation_checks.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/error.h"
#include "platform/executable_path.h"
#include "platform/file_descriptor.h"
#include "platform/process_list.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"

namespace korvo::service {
namespace {

namespace fs = std::filesystem;
using korvo::testing::loopback;
using korvo::testing::Socket;

TEST(WebRootCheck, AcceptsNoFolderOrADirectoryThatOthersCannotWrite) {
  korvo::testing::TempDir dir;
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& root);
    bool ok;
    std::string detail;  // after "<root>: "
  };
  // What decides is the write bit of others, octal 0002: 0777 and 01757 have it, 0775 and 0700 do
  // not. A missing folder passes because there is nothing in it to serve.
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, true, "no such folder; only the generated proxy is served"},
      {"a dangling link", [](const fs::path& root) { fs::create_directory_symlink(root.string() + ".gone", root); },
       true, "no such folder; only the generated proxy is served"},
      {"a file", [](const fs::path& root) { std::ofstream(root) << "x"; }, false, "not a directory"},
      {"writable by others",
       [](const fs::path& root) {
         // create_directory is subject to the umask, so the mode is set in a second step to be
         // exactly the one under test.
         fs::create_directory(root);
         fs::permissions(root, static_cast<fs::perms>(0777));
       },
       false, "writable by others (mode 0777): anyone on this machine could publish files through the service"},
      {"sticky but writable by others",
       [](const fs::path& root) {
         // The sticky bit only keeps others from removing or renaming files that are not theirs;
         // they can still add new ones, so it does not help.
         fs::create_directory(root);
         fs::permissions(root, static_cast<fs::perms>(01757));
       },
       false, "writable by others (mode 01757): anyone on this machine could publish files through the service"},
      {"owner only",
       [](const fs::path& root) {
         fs::create_directory(root);
         fs::permissions(root, static_cast<fs::perms>(0700));
       },
       true, "a directory, mode 0700"},
      {"group-writable",
       [](const fs::path& root) {
         fs::create_directory(root);
         fs::permissions(root, static_cast<fs::perms>(0775));
       },
       true, "a directory, mode 0775"},
      {"a link to a directory, judged by the directory",
       [](const fs::path& root) {
         // The mode in the answer is that of the target, while the path in it stays the link's, as
         // the expectation below is built from root.
         fs::create_directory(root.string() + ".real");
         fs::permissions(root.string() + ".real", static_cast<fs::perms>(0755));
         fs::create_directory_symlink(root.string() + ".real", root);
       },
       true, "a directory, mode 0755"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a name nothing exists under yet: "missing" checks just that, and the others
    // create the entry themselves.
    const auto root = dir.path() / ("www" + std::to_string(number++));
    c.prepare(root);
    const auto finding = checkWebRoot(root);
    EXPECT_EQ(finding.ok, c.ok);
    EXPECT_EQ(finding.detail, root.string() + ": " + c.detail);
  }
}

// A listener of this test process on a loopback port the system chose.
struct Listening {
  Socket socket;
  std::uint16_t port = 0;
  Listening() {
    // Port 0 lets the kernel pick a free port at bind; getsockname then overwrites the address
    // with the real one, in network byte order, hence the ntohs.
    auto address = loopback(0);
    ::bind(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket.fd, 1);
    socklen_t size = sizeof address;
    ::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
};

TEST(PortCheck, AFreePortHolds) {
  std::uint16_t port = 0;
  {
    // The listener lives only in this block. Its port number is copied out, so the check
    // afterwards asks for a port that has just lost its listener.
    Listening gone;
    port = gone.port;
  }
  const auto finding = checkPort("127.0.0.1", port);
  EXPECT_TRUE(finding.ok);
  EXPECT_EQ(finding.detail, "free");
}

TEST(PortCheck, PortZeroHoldsForTheSystemChoosesIt) {
  const auto finding = checkPort("127.0.0.1", 0);
  EXPECT_TRUE(finding.ok);
  EXPECT_EQ(finding.detail, "port 0: the system picks a free port at each start");
}

// A loopback listener that only a child process holds: the socket is made
// without close-on-exec, handed over, and this process's own copy closed.
class ListenerOfAChild {
 public:
  // A fork of this program, which the check takes for the service running,
  // or another program (sleep).
  explicit ListenerOfAChild(bool thisProgram) {
    // This copy closes when the constructor ends, on the early return too; from then on the child
    // alone keeps the port open.
    platform::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM, 0));
    auto address = loopback(0);
    ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket.get(), 1);
    socklen_t size = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (thisProgram) {
      pid_ = ::fork();
      if (pid_ == 0) {
        // The child must never return from here, or it would carry on with the test run as a
        // second copy of it.
        for (;;) ::pause();
      }
      return;
    }
    // The descriptor passes through the exec because it lacks SOCK_CLOEXEC. The 60 seconds have to
    // outlast the checks made on the port.
    sleeper_.emplace("/bin/sleep", std::vector<std::string>{"60"});
    pid_ = sleeper_->pid();
    // Until the exec, the child still runs this program.
    for (int attempt = 0; attempt < 500 && platform::processExecutable(id()) == platform::executablePath().string();
         ++attempt) {
      // Waits about 500 x 10 ms = 5 s at most and then goes on regardless; the test that uses this
      // child asserts the program's name itself.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ListenerOfAChild() {
    // A sleeper is left to its ChildProcess. The test for pid_ <= 0 covers a failed fork: kill
    // with -1 would signal every process this user may signal.
    if (sleeper_ || pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting reaps the killed child, which would otherwise stay a zombie while the tests run.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // A copy would kill and reap the same pid a second time.
  ListenerOfAChild(const ListenerOfAChild&) = delete;
  ListenerOfAChild& operator=(const ListenerOfAChild&) = delete;

  std::uint16_t port() const { return port_; }
  std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }

 private:
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  std::optional<korvo::testing::ChildProcess> sleeper_;
};

TEST(PortCheck, ThisProgramInAnotherProcessHoldsItAndThatHolds) {
  ListenerOfAChild service(true);
  const auto finding = checkPort("127.0.0.1", service.port());
  EXPECT_TRUE(finding.ok);
  EXPECT_EQ(finding.detail, "held by this service (pid " + std::to_string(service.id()) + ")");
}

TEST(PortCheck, AnotherProgramsListenerFailsItAndIsNamed) {
  ListenerOfAChild other(false);
  const auto program = platform::processExecutable(other.id());
  // Has to stop the test on failure, as *program is dereferenced below. Only the ending is
  // compared because /bin may be a link and the real path /usr/bin/sleep.
  ASSERT_TRUE(program && program->ends_with("sleep")) << program.value_or("gone");
  for (const char* address : {"127.0.0.1", "0.0.0.0"}) {
    SCOPED_TRACE(address);
    const auto finding = checkPort(address, other.port());
    EXPECT_FALSE(finding.ok);
    EXPECT_EQ(finding.detail, "in use by another program (pid " + std::to_string(other.id()) + ", " + *program + ")");
  }
}

// A host name raises an Error instead of giving a finding with ok false, so callers have to expect
// both.
TEST(PortCheck, AnAddressThatIsNoIpAddressIsAnError) { EXPECT_THROW(checkPort("loja.local", 8080), Error); }

TEST(StationsLine, CountsTheServingStationsOrFailsWithoutOne) {
  // Both stations share the contract and differ in platform: they count as two and are listed in
  // the order given.
  core::TModelEstacao a;
  a.FContrato = "LOJA01";
  a.FPlataforma = 2;
  core::TModelEstacao b;
  b.FContrato = "LOJA01";
  b.FPlataforma = 1;
  EXPECT_EQ(describeStations({a}).detail, "1 serving station: LOJA01 (platform 2)");
  EXPECT_EQ(describeStations({a, b}).detail, "2 serving stations: LOJA01 (platform 2), LOJA01 (platform 1)");
  EXPECT_TRUE(describeStations({a}).ok);
  EXPECT_FALSE(describeStations({}).ok);
  EXPECT_NE(describeStations({}).detail.find("no serving station"), std::string::npos);
}

TEST(SettingsLine, SaysWhichFileWasReadOrThatItSetsNothing) {
  korvo::testing::TempDir dir;
  korvo::testing::TempDir system;
  // The machine's own /etc/korvo stays out of it.
  const platform::Environment none{{std::string(platform::Settings::kSystemFolderVariable), system.path().string()}};
  const auto defaults = loadSettings(dir.path(), none);
  EXPECT_EQ(describeSettings(defaults).detail,
            "no davudizevurazidiz.conf: the built-in defaults apply, overridden by the environment; every value in "
            "range");
  const auto packaged = system.path() / "davudizevurazidiz.conf";
  std::ofstream(packaged) << "remote.tcp_port = 2112\n";
  EXPECT_EQ(describeSettings(loadSettings(dir.path(), none)).detail,
            packaged.string() + " read; every key known and in range");
  const auto beside = dir.path() / "davudizevurazidiz.conf";
  std::ofstream(beside) << "# nothing yet\n\n";
  EXPECT_EQ(
      describeSettings(loadSettings(dir.path(), none)).detail,
      beside.string() + " is empty: the built-in defaults apply, overridden by the environment; every value in range");
  std::ofstream(beside) << "remote.tcp_port = 2111\n";
  EXPECT_EQ(describeSettings(loadSettings(dir.path(), none)).detail,
            beside.string() + " read; every key known and in range");
}

// Values the settings take as text but the cloud client and the ERP
// connection refuse stop the check as they would stop those.
TEST(SettingsLine, ValuesOnlyTheCloudAndTheErpJudgeAreCheckedToo) {
  korvo::testing::TempDir dir;
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {{"cloud.transport = udp", "cloud.transport must be rest or tcp"},
                        {"erp.code_page = UTF8", "UTF8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream(dir.path() / "davudizevurazidiz.conf", std::ios::trunc) << c.line << "\n";
    try {
      loadSettings(dir.path(), {});
      // Records the failure without leaving the test, so the next case still runs. An exception of
      // another type is not caught here and fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_NE(error.message().find(c.reason), std::string::npos) << error.message();
    }
  }
}

}  // namespace
}  // namespace korvo::service
