#include "platform/datasnap/file_dispatcher.h"
#include "platform/ascii.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/datasnap/rest_router.h"

namespace korvo::platform::datasnap {
namespace {

FileReply notFound() { return {404, "text/plain", "Not found", {}, 0}; }

std::string_view extensionOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot + 1);
}

// O_NONBLOCK: opening a FIFO planted in the root must not hang the thread;
// it is refused below as not a regular file.
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kFolderFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::string_view contentTypeFor(std::string_view fileName, bool inProxy) {
  const auto extension = extensionOf(fileName);
  if (equalsIgnoringAsciiCase(extension, "zip")) return "application/x-zip-compressed";
  if (inProxy && equalsIgnoringAsciiCase(extension, "js")) return "application/javascript";
  return {};
}

// The root is opened once; a link as the root itself is the operator's
// choice and is followed. A missing root is not an error: the service then
// serves the generated proxy only.
FileDispatcher::FileDispatcher(const std::filesystem::path& webRoot, std::string proxyScript)
    : rootPath_(webRoot),
      root_(::open(webRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      proxyScript_(std::move(proxyScript)) {}

FileReply FileDispatcher::serve(std::string_view urlPath) const {
  auto decoded = percentDecode(urlPath);
  if (!decoded || decoded->empty() || decoded->front() != '/') return {400, "text/plain", "Bad request", {}, 0};

  std::vector<std::string_view> segments;
  std::string_view rest = std::string_view(*decoded).substr(1);
  while (true) {
    const auto slash = rest.find('/');
    segments.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  for (auto segment : segments) {
    if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos) {
      return notFound();
    }
  }

  const bool inProxy = equalsIgnoringAsciiCase(segments.front(), "proxy");
  if (inProxy && segments.size() > 2) return notFound();
  if (inProxy && segments.size() == 2 && equalsIgnoringAsciiCase(segments[1], kProxyScriptName)) {
    return {200, "application/javascript", proxyScript_, {}, 0};
  }
  return openFile(segments);
}

FileReply FileDispatcher::openFile(const std::vector<std::string_view>& segments) const {
  const auto& name = segments.back();
  const auto contentType = contentTypeFor(name, segments.size() == 2 && equalsIgnoringAsciiCase(segments[0], "proxy"));
  if (contentType.empty() || !root_) return notFound();

  // Walk down from the root one folder at a time; a link anywhere fails the
  // open (ELOOP or ENOTDIR) instead of being resolved.
  FileDescriptor folder;
  int at = root_.get();
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    FileDescriptor next(::openat(at, std::string(segments[i]).c_str(), kFolderFlags));
    if (!next) return notFound();
    folder = std::move(next);
    at = folder.get();
  }
  FileDescriptor file(::openat(at, std::string(name).c_str(), kFileFlags));
  if (!file) return notFound();
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) return notFound();
  return {200, std::string(contentType), {}, std::move(file), static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace korvo::platform::datasnap
