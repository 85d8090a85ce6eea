// The HTTP service's files as an outsider sees them: no login, real sockets.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/executable_path.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Runs the enclosed code with "/" as the working directory, as a service
// started by an init system has, and restores the old one.
class WorkingDirectory {
 public:
  // saved_ is initialised before the body runs, so it holds the old directory. The working
  // directory belongs to the whole process, so threads running at the same time see the change as
  // well.
  explicit WorkingDirectory(const fs::path& path) : saved_(fs::current_path()) { fs::current_path(path); }
  ~WorkingDirectory() { fs::current_path(saved_); }
  // A copy would restore the directory a second time, perhaps in the middle of another scope.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path saved_;
};

TEST(FileServing, AServiceStartedFromTheRootFolderServesNoneOfTheMachinesFiles) {
  // Declared before the server, so it is destroyed after it: the server spends its whole life with
  // "/" as the working directory.
  WorkingDirectory slash("/");
  RunningServer running;  // default web root: www beside the test executable, which does not exist
  for (const char* target : {"/etc/passwd", "/proc/self/environ", "/proc/self/cmdline", "/etc/hostname"}) {
    auto answer = httpGet(running.server.httpPort(), target);
    EXPECT_EQ(answer.status, 404U) << target;
    // "root:" opens the usual first entry of the password file; its absence shows that the error
    // answer carries none of that content either.
    EXPECT_EQ(answer.body.find("root:"), std::string::npos) << target;
  }
  // The script needs no web root. Its 200 shows that the server is up, so the 404s above are real
  // refusals.
  EXPECT_EQ(httpGet(running.server.httpPort(), "/proxy/serverfunctions.js").status, 200U);
}

TEST(FileServing, EvenTheRootFolderAsWebRootServesNoSystemFile) {
  auto settings = loopbackSettings();
  // With this root the targets are real paths inside it, so being outside the root cannot be the
  // reason for the 404; their names lack an allowed extension.
  settings.set(setting::kRemoteWebRoot, "/");
  setenv("KORVO_FILE_SERVING_PROBE", "secret-value", 1);
  RunningServer running(settings);
  for (const char* target : {"/etc/passwd", "/proc/self/environ", "/proc/self/status"}) {
    auto answer = httpGet(running.server.httpPort(), target);
    EXPECT_EQ(answer.status, 404U) << target;
    EXPECT_EQ(answer.body.find("secret-value"), std::string::npos) << target;
  }
}

// A relative web root is a folder beside the executable, whatever the
// working directory holds.
TEST(FileServing, ARelativeWebRootIsReadBesideTheExecutableNeverTheWorkingDirectory) {
  // The folder lies beside the executable, not in a fresh test directory, so the process id keeps
  // parallel runs apart.
  const auto name = "korvo-relative-www-" + std::to_string(::getpid());
  const auto work = freshDirectory("relative-cwd");
  // The two folders share a name but hold differently named files, so each status tells which
  // folder was read.
  writeFile(work / name / "cwd.zip", "from the working directory");
  const auto beside = executablePath().parent_path() / name;
  writeFile(beside / "beside.zip", "beside the executable");
  {
    // The inner block ends the server first and then restores the working directory, both before
    // the folders are removed; otherwise the process would be left standing in a deleted
    // directory.
    WorkingDirectory inWork(work);
    auto settings = loopbackSettings();
    settings.set(setting::kRemoteWebRoot, name);
    RunningServer running(settings);
    EXPECT_EQ(httpGet(running.server.httpPort(), "/cwd.zip").status, 404U);
    const auto answer = httpGet(running.server.httpPort(), "/beside.zip");
    EXPECT_EQ(answer.status, 200U);
    EXPECT_EQ(answer.body, "beside the executable");
  }
  fs::remove_all(beside);
  fs::remove_all(work);
}

// Runs a real server over a web root full of links and dot entries. Contents contain "hidden" or
// "secret" as markers that a refusal's body can be searched for.
class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = freshDirectory("planted");
    const auto root = base_ / "www";
    writeFile(root / "ok.zip", "PK-ok");
    writeFile(root / "proxy" / "connection.js", "// connection");
    writeFile(root / ".hidden", "hidden");
    writeFile(root / ".hidden.zip", "hidden");
    writeFile(root / ".git" / "pack.zip", "dot folder");
    writeFile(root / "proxy" / "sub" / "deep.zip", "too deep");
    writeFile(base_ / "davudizevurazidiz.conf", "remote.password = secret");
    // Links and hard links come with a .txt and a .zip name: the .txt one could be refused for its
    // extension alone, while the .zip one has to be caught as a link.
    fs::create_symlink(".hidden", root / "h.txt");
    fs::create_symlink(".hidden.zip", root / "h.zip");
    fs::create_symlink(".git", root / "git");
    fs::create_symlink("proxy/sub", root / "sub");
    // The link resolves from proxy/ to connection.js, which is itself served; being a link is the
    // sole ground for refusal.
    fs::create_symlink("../proxy/connection.js", root / "proxy" / "again.js");
    fs::create_hard_link(base_ / "davudizevurazidiz.conf", root / "hard.txt");
    fs::create_hard_link(base_ / "davudizevurazidiz.conf", root / "hard.zip");
    // Larger than the body cap below: streamed whole all the same.
    large_.assign(3 * 1024 * 1024 + 17, 'z');
    // 3 * 1024 * 1024 + 17 is 3145745 bytes, about three times the cap of 1048576. The odd 17
    // bytes would expose a lost last partial block.
    writeFile(root / "large.zip", large_);

    auto settings = loopbackSettings();
    settings.set(setting::kRemoteWebRoot, root.string());
    settings.set(setting::kRemoteMaxBodyBytes, "1048576");
    // Built here and not with the fixture, because the settings need the root path and the files
    // should exist before the server starts.
    running_.emplace(settings);
  }
  void TearDown() override {
    // Stops the server before its files are deleted; left to the fixture's destructor, it would
    // outlive them.
    running_.reset();
    fs::remove_all(base_);
  }
  std::uint16_t port() const { return running_->server.httpPort(); }

  fs::path base_;
  std::string large_;
  std::optional<RunningServer> running_;
};

TEST_F(PlantedLinks, NoLinkDotEntryOrHardLinkIsServed) {
  for (const char* target : {"/h.txt", "/h.zip", "/.hidden", "/.hidden.zip", "/git/pack.zip", "/.git/pack.zip",
                             "/sub/deep.zip", "/proxy/sub/deep.zip", "/proxy/again.js", "/hard.txt", "/hard.zip"}) {
    auto answer = httpGet(port(), target);
    EXPECT_EQ(answer.status, 404U) << target;
    // A 404 whose body quoted the file would still be a leak, so the markers are searched for as
    // well.
    EXPECT_EQ(answer.body.find("secret"), std::string::npos) << target;
    EXPECT_EQ(answer.body.find("hidden"), std::string::npos) << target;
  }
}

TEST_F(PlantedLinks, AllowedFilesAreServedAndLargeOnesStreamedWhole) {
  auto ok = httpGet(port(), "/ok.zip");
  EXPECT_EQ(ok.status, 200U);
  EXPECT_EQ(ok.contentType, "application/x-zip-compressed");
  EXPECT_EQ(ok.body, "PK-ok");
  EXPECT_EQ(httpGet(port(), "/proxy/connection.js").body, "// connection");
  auto large = httpGet(port(), "/large.zip");
  EXPECT_EQ(large.status, 200U);
  EXPECT_EQ(large.body.size(), large_.size());
  // EXPECT_TRUE keeps a mismatch from printing megabytes of text, as EXPECT_EQ would.
  EXPECT_TRUE(large.body == large_);
}

}  // namespace
}  // namespace korvo::platform::datasnap
