#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::platform::datasnap {

struct FileReply {
  unsigned status;
  std::string contentType;
  std::string body;
};

// Serves the web root's files and the generated client proxy over HTTP.
//
// Web directories, in order: files directly under proxy/ are served, deeper
// paths under proxy/ are not, every other path is. Because these files go to
// anyone, the dispatcher stays inside the root: no "." or ".." segments, no
// dot files, no backslashes, no symbolic link that resolves outside the root,
// only regular files up to `maxFileBytes`; and it never serves the files that
// hold passwords or customer data (the configuration database, the settings
// file, the log, database files), whatever the folder. Immutable after
// construction; safe to share between threads.
class FileDispatcher {
 public:
  // `webRoot` must name an existing directory (korvo::Error otherwise).
  // `proxyScript` is served as proxy/serverfunctions.js.
  FileDispatcher(const std::filesystem::path& webRoot, std::string proxyScript, std::size_t maxFileBytes);

  // `urlPath` is the raw (percent-encoded) path of a GET or HEAD request.
  FileReply serve(std::string_view urlPath) const;

  const std::filesystem::path& webRoot() const { return root_; }

  static constexpr std::string_view kProxyScriptName = "serverfunctions.js";

 private:
  std::filesystem::path root_;
  std::string proxyScript_;
  std::size_t maxFileBytes_;
};

// Whether a file name may never be served (configuration, settings, log and
// database files); compared without regard to case.
bool isProtectedFileName(std::string_view fileName);

std::string_view contentTypeFor(std::string_view fileName);

}  // namespace korvo::platform::datasnap
