#include <gtest/gtest.h>

#include <fstream>

#include "platform/datasnap/file_dispatcher.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class FileDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = testing::freshDirectory("files");
    root_ = base_ / "www";
    write(root_ / "index.html", "<html>");
    write(root_ / "pacote.zip", "PK");
    write(root_ / "js" / "app.js", "app");
    write(root_ / "proxy" / "extra.js", "extra");
    write(root_ / "proxy" / "deep" / "hidden.js", "deep");
    write(root_ / ".secret", "dot");
    write(root_ / "raviduda.sqlite", "customers");
    write(root_ / "davudizevurazidiz.conf", "remote.password = x");
    write(root_ / "LogDavudizevuRazidiz.log", "log");
    write(root_ / "sub" / "copy.SQLITE", "customers");
    write(base_ / "outside.txt", "outside");
    fs::create_symlink(base_ / "outside.txt", root_ / "escape.txt");
    fs::create_symlink(root_ / "index.html", root_ / "inside.html");
  }
  void TearDown() override { fs::remove_all(base_); }

  FileReply get(const std::string& path) {
    FileDispatcher files(root_, "// proxy", 1024 * 1024);
    return files.serve(path);
  }

  fs::path base_;
  fs::path root_;
};

TEST_F(FileDispatcherTest, ServesFilesOfTheRoot) {
  auto reply = get("/index.html");
  EXPECT_EQ(reply.status, 200U);
  EXPECT_EQ(reply.body, "<html>");
  EXPECT_EQ(reply.contentType, "text/html");
  EXPECT_EQ(get("/js/app.js").body, "app");
  EXPECT_EQ(get("/inside.html").status, 200U);
}

TEST_F(FileDispatcherTest, ZipIsServedWithItsOwnContentType) {
  auto reply = get("/pacote.zip");
  EXPECT_EQ(reply.status, 200U);
  EXPECT_EQ(reply.contentType, "application/x-zip-compressed");
}

TEST_F(FileDispatcherTest, ProxyFolderServesItsOwnFilesOnly) {
  EXPECT_EQ(get("/proxy/extra.js").body, "extra");
  EXPECT_EQ(get("/proxy/deep/hidden.js").status, 404U);
  auto proxy = get("/proxy/serverfunctions.js");
  EXPECT_EQ(proxy.status, 200U);
  EXPECT_EQ(proxy.body, "// proxy");
}

TEST_F(FileDispatcherTest, NeverLeavesTheRootNorServesSecrets) {
  for (const char* path :
       {"/../outside.txt", "/js/../../outside.txt", "/%2e%2e/outside.txt", "/js/%2E%2E/%2E%2E/outside.txt",
        "/..%2foutside.txt", "/escape.txt", "/.secret", "/raviduda.sqlite", "/RAVIDUDA.SQLITE",
        "/davudizevurazidiz.conf", "/LogDavudizevuRazidiz.log", "/sub/copy.SQLITE", "/js", "/", "//index.html",
        "/js\\app.js", "/missing.html", "/index.html%00.js"}) {
    auto reply = get(path);
    EXPECT_NE(reply.status, 200U) << path;
    EXPECT_NE(reply.body, "outside") << path;
    EXPECT_NE(reply.body, "customers") << path;
  }
}

TEST_F(FileDispatcherTest, InvalidPercentEncodingIsABadRequest) { EXPECT_EQ(get("/index%zz.html").status, 400U); }

TEST(ProtectedFileNames, CoverTheFilesThatHoldSecrets) {
  for (const char* name : {"raviduda.sqlite", "x.sqlite-wal", "Base.FDB", "settings.conf", "a.log", "a.db"}) {
    EXPECT_TRUE(isProtectedFileName(name)) << name;
  }
  for (const char* name : {"index.html", "app.js", "pacote.zip", "catalog"}) {
    EXPECT_FALSE(isProtectedFileName(name)) << name;
  }
}

}  // namespace
}  // namespace korvo::platform::datasnap
