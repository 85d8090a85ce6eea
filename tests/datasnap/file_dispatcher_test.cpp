/*
 * Checks which request paths a FileDispatcher turns into a served file and which it refuses.
 * Before each fixture test a fresh tree is built with servable files, links, dot entries and other
 * file kinds, plus one file outside the root; it is deleted afterwards. A path goes through a
 * dispatcher to a reply, whose content is either an open descriptor with a size or plain body
 * text, and the tests compare status, type and content. Because the planted entries really exist,
 * their refusal comes from the dispatcher's rules and not from absence. The last test asks
 * contentTypeFor directly and needs no tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/datasnap/file_dispatcher.h"
#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends; later
// steps can link to it or read it at once.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The body of a served file, read from its descriptor.
std::string contentOf(FileReply& reply) {
  // Generated content, such as the proxy script, comes without a descriptor.
  if (!reply.file) return reply.body;
  std::string text(reply.fileSize, '\0');
  // Reading at offset 0 leaves the descriptor's own position alone. A failed read gives an empty
  // text and a short one a shorter text, so either shows up in the caller's comparison.
  const auto got = ::pread(reply.file.get(), text.data(), text.size(), 0);
  text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return text;
}

class FileDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = testing::freshDirectory("files");
    root_ = base_ / "www";
    write(root_ / "index.html", "<html>");
    write(root_ / "pacote.zip", "PK");
    write(root_ / "Pacote2.ZIP", "PK2");
    write(root_ / "sub" / "deep" / "nested.zip", "nested");
    write(root_ / "js" / "app.js", "app");
    write(root_ / "proxy" / "connection.js", "connection");
    write(root_ / "proxy" / "readme.txt", "readme");
    write(root_ / "proxy" / "deep" / "hidden.js", "deep");
    write(root_ / "proxy" / "deep" / "hidden.zip", "deep");
    write(root_ / ".secret.zip", "dot");
    write(root_ / ".hidden" / "inside.zip", "dot folder");
    write(root_ / "raviduda.sqlite", "customers");
    write(root_ / "davudizevurazidiz.conf", "remote.password = x");
    // The target of the escape link exists, so refusing the link cannot be mistaken for a dangling
    // one.
    write(base_ / "outside.zip", "outside");
    fs::create_symlink(base_ / "outside.zip", root_ / "escape.zip");
    fs::create_symlink(root_ / "pacote.zip", root_ / "inside.zip");
    // Relative targets resolve from the folder that holds the link, here the root, not from the
    // working directory.
    fs::create_symlink(".secret.zip", root_ / "h.zip");
    fs::create_symlink(".hidden", root_ / "visible");
    fs::create_symlink("proxy/deep", root_ / "shallow");
    fs::create_symlink("sub", root_ / "linked");
    // A hard link is a regular file with no target to inspect, and this one has an allowed
    // extension; what gives it away is a link count of 2.
    fs::create_hard_link(root_ / "davudizevurazidiz.conf", root_ / "hard.zip");
    ::mkfifo((root_ / "pipe.zip").c_str(), 0600);
    // A folder with a servable name: the extension alone must not be enough.
    fs::create_directories(root_ / "folder.zip");
  }
  // remove_all deletes links themselves and does not follow them.
  void TearDown() override { fs::remove_all(base_); }

  // The dispatcher is gone when this returns, yet callers still read from the reply, so the reply
  // has to keep its descriptor open by itself.
  FileReply get(const std::string& path) {
    FileDispatcher files(root_, "// proxy");
    return files.serve(path);
  }

  fs::path base_;
  fs::path root_;
};

TEST_F(FileDispatcherTest, ServesZipFilesAnywhereAndStreamsThemFromDisk) {
  for (auto [path, body] : {std::pair{"/pacote.zip", "PK"}, std::pair{"/Pacote2.ZIP", "PK2"},
                            std::pair{"/sub/deep/nested.zip", "nested"}}) {
    auto reply = get(path);
    ASSERT_EQ(reply.status, 200U) << path;
    EXPECT_EQ(reply.contentType, "application/x-zip-compressed") << path;
    EXPECT_TRUE(reply.file) << path;
    EXPECT_EQ(reply.fileSize, std::string(body).size()) << path;
    EXPECT_EQ(contentOf(reply), body) << path;
  }
}

TEST_F(FileDispatcherTest, ProxyFolderServesItsOwnScriptsOnly) {
  auto connection = get("/proxy/connection.js");
  EXPECT_EQ(connection.status, 200U);
  EXPECT_EQ(connection.contentType, "application/javascript");
  EXPECT_EQ(contentOf(connection), "connection");
  // Scripts count directly under proxy/ but not one folder deeper, and a zip there is refused too.
  EXPECT_EQ(get("/proxy/deep/hidden.js").status, 404U);
  EXPECT_EQ(get("/proxy/deep/hidden.zip").status, 404U);
  EXPECT_EQ(get("/proxy/readme.txt").status, 404U);
  // SetUp writes no such file: the text is the second constructor argument.
  auto proxy = get("/proxy/serverfunctions.js");
  EXPECT_EQ(proxy.status, 200U);
  EXPECT_EQ(proxy.body, "// proxy");
}

TEST_F(FileDispatcherTest, OnlyTheAllowedExtensionsAreServed) {
  // All four exist in the tree, so the 404 comes from the name. A .js file is refused here because
  // it lies outside proxy/.
  for (const char* path : {"/index.html", "/js/app.js", "/raviduda.sqlite", "/davudizevurazidiz.conf"}) {
    EXPECT_EQ(get(path).status, 404U) << path;
  }
}

TEST_F(FileDispatcherTest, NoLinkDotEntryOrOtherFileKindIsServed) {
  // Links count in every part of the path, not just the last: /linked/deep/nested.zip leads to the
  // same file that /sub/deep/nested.zip serves. The pipe has no writer, so a plain blocking open
  // for reading would hang the test.
  for (const char* path : {"/escape.zip",
                           "/inside.zip",
                           "/h.zip",
                           "/visible/inside.zip",
                           "/shallow/hidden.zip",
                           "/shallow/hidden.js",
                           "/linked/deep/nested.zip",
                           "/hard.zip",
                           "/.secret.zip",
                           "/.hidden/inside.zip",
                           "/pipe.zip",
                           "/folder.zip",
                           "/../outside.zip",
                           "/sub/../pacote.zip",
                           "/%2e%2e/outside.zip",
                           "/sub/./deep/nested.zip",
                           "/",
                           "//pacote.zip",
                           "/sub\\deep\\nested.zip",
                           "/pacote.zip%00.js",
                           "/missing.zip"}) {
    auto reply = get(path);
    // The exact status is left open, as a malformed path may be answered differently from a
    // missing file. No descriptor may come with a refusal.
    EXPECT_NE(reply.status, 200U) << path;
    EXPECT_FALSE(reply.file) << path;
  }
}

TEST_F(FileDispatcherTest, AMissingRootServesOnlyTheProxy) {
  FileDispatcher files(base_ / "absent", "// proxy");
  EXPECT_FALSE(files.hasRoot());
  EXPECT_EQ(files.serve("/proxy/serverfunctions.js").status, 200U);
  EXPECT_EQ(files.serve("/pacote.zip").status, 404U);
}

// "zz" is not a pair of hex digits, so the path cannot be decoded and the answer is 400, not the
// 404 of a missing file.
TEST_F(FileDispatcherTest, InvalidPercentEncodingIsABadRequest) { EXPECT_EQ(get("/index%zz.zip").status, 400U); }

// The allow-list alone keeps the files that hold secrets out of reach, in the
// root and under proxy/ alike.
TEST(ServedFileNames, OnlyTheAllowedExtensionsAndNeverTheFilesThatHoldSecrets) {
  // An empty content type means the name is not served. Both values of the flag are tried, since
  // true widens the list for names under proxy/.
  for (const char* name : {"raviduda.sqlite", "x.sqlite-wal", "Base.FDB", "settings.conf", "a.log", "a.db",
                           "davudizevurazidiz.conf", "LogDavudizevuRazidiz.log", "index.html", "catalog"}) {
    EXPECT_TRUE(contentTypeFor(name, false).empty()) << name;
    EXPECT_TRUE(contentTypeFor(name, true).empty()) << name;
  }
  EXPECT_FALSE(contentTypeFor("pacote.zip", false).empty());
  EXPECT_FALSE(contentTypeFor("app.js", true).empty());
  EXPECT_TRUE(contentTypeFor("app.js", false).empty());
}

}  // namespace
}  // namespace korvo::platform::datasnap
