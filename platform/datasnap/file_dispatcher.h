#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"

namespace korvo::platform::datasnap {

// What the dispatcher answers: the generated proxy or a refusal as `body`, or
// a file of the web root as an open descriptor of `fileSize` bytes for the
// caller to stream (status 200, `body` empty).
struct FileReply {
  unsigned status;
  std::string contentType;
  std::string body;
  FileDescriptor file;
  std::uint64_t fileSize = 0;
};

// Serves the web root's files and the generated client proxy over HTTP to
// anyone, without authentication, so it works from allow-lists only:
//
// - Web directories, in order: files directly under proxy/ are served, deeper
//   paths under proxy/ are not, every other path is.
// - Extensions: "zip" (as application/x-zip-compressed) anywhere, and "js"
//   directly under proxy/ (the scripts the generated proxy runs on). Nothing
//   else, whatever the root holds.
// - Every segment of the path is opened from the root's descriptor with
//   O_NOFOLLOW: a symbolic link is never followed, at any depth.
// - No segment may begin with "." (dot files and dot folders, "." and "..").
// - Only regular files with a single link: a hard link to a file elsewhere
//   (the settings file, say) is refused.
//
// A root that does not exist serves nothing but the generated proxy.
// Immutable after construction; safe to share between threads.
class FileDispatcher {
 public:
  // `proxyScript` is served as proxy/serverfunctions.js.
  FileDispatcher(const std::filesystem::path& webRoot, std::string proxyScript);

  // `urlPath` is the raw (percent-encoded) path of a GET or HEAD request.
  FileReply serve(std::string_view urlPath) const;

  const std::filesystem::path& webRoot() const { return rootPath_; }
  // False when the root folder was missing: only the proxy is served.
  bool hasRoot() const { return root_.valid(); }

  static constexpr std::string_view kProxyScriptName = "serverfunctions.js";

 private:
  FileReply openFile(const std::vector<std::string_view>& segments) const;

  std::filesystem::path rootPath_;
  FileDescriptor root_;
  std::string proxyScript_;
};

// The content type a served file goes out with; empty for an extension
// outside the allow-list. `inProxy`: the file lies directly under proxy/.
std::string_view contentTypeFor(std::string_view fileName, bool inProxy);

}  // namespace korvo::platform::datasnap
