#include "platform/datasnap/file_dispatcher.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/datasnap/class_registry.h"
#include "platform/datasnap/rest_router.h"
#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace {

FileReply notFound() { return {404, "text/plain", "Not found"}; }

std::string_view extensionOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot + 1);
}

bool isWithin(const std::filesystem::path& root, const std::filesystem::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (c == candidate.end() || *r != *c) return false;
  }
  return c != candidate.end();
}

}  // namespace

bool isProtectedFileName(std::string_view fileName) {
  constexpr std::array kNames = {std::string_view{"raviduda.sqlite"}, std::string_view{"davudizevurazidiz.conf"},
                                 std::string_view{"LogDavudizevuRazidiz.log"}};
  constexpr std::array kSuffixes = {std::string_view{".sqlite"}, std::string_view{".sqlite3"},
                                    std::string_view{".sqlite-journal"}, std::string_view{".sqlite-wal"},
                                    std::string_view{".sqlite-shm"}, std::string_view{".db"},
                                    std::string_view{".fdb"}, std::string_view{".gdb"},
                                    std::string_view{".conf"}, std::string_view{".log"}};
  for (auto name : kNames) {
    if (equalsIgnoringAsciiCase(fileName, name)) return true;
  }
  for (auto suffix : kSuffixes) {
    if (endsWithIgnoringAsciiCase(fileName, suffix)) return true;
  }
  return false;
}

std::string_view contentTypeFor(std::string_view fileName) {
  struct Type {
    std::string_view extension;
    std::string_view contentType;
  };
  constexpr std::array kTypes = {
      Type{"zip", "application/x-zip-compressed"}, Type{"html", "text/html"}, Type{"htm", "text/html"},
      Type{"js", "application/javascript"},        Type{"css", "text/css"},   Type{"json", "application/json"},
      Type{"txt", "text/plain"},                   Type{"png", "image/png"},  Type{"jpg", "image/jpeg"},
      Type{"jpeg", "image/jpeg"},                  Type{"gif", "image/gif"},  Type{"svg", "image/svg+xml"},
      Type{"ico", "image/x-icon"},
  };
  const auto extension = extensionOf(fileName);
  for (const auto& type : kTypes) {
    if (equalsIgnoringAsciiCase(type.extension, extension)) return type.contentType;
  }
  return "application/octet-stream";
}

FileDispatcher::FileDispatcher(const std::filesystem::path& webRoot, std::string proxyScript,
                               std::size_t maxFileBytes)
    : proxyScript_(std::move(proxyScript)), maxFileBytes_(maxFileBytes) {
  std::error_code ec;
  root_ = std::filesystem::canonical(webRoot, ec);
  if (ec || !std::filesystem::is_directory(root_, ec)) {
    throw Error("Web root " + webRoot.string() + " is not a directory");
  }
}

FileReply FileDispatcher::serve(std::string_view urlPath) const {
  auto decoded = percentDecode(urlPath);
  if (!decoded || decoded->empty() || decoded->front() != '/') return {400, "text/plain", "Bad request"};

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
  if (isProtectedFileName(segments.back())) return notFound();

  const bool inProxy = equalsIgnoringAsciiCase(segments.front(), "proxy");
  if (inProxy && segments.size() > 2) return notFound();
  if (inProxy && segments.size() == 2 && equalsIgnoringAsciiCase(segments[1], kProxyScriptName)) {
    return {200, std::string(contentTypeFor(kProxyScriptName)), proxyScript_};
  }

  std::filesystem::path candidate = root_;
  for (auto segment : segments) candidate /= std::filesystem::path(std::string(segment));
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(candidate, ec);
  if (ec || !isWithin(root_, resolved) || !std::filesystem::is_regular_file(resolved, ec)) return notFound();
  if (isProtectedFileName(resolved.filename().string())) return notFound();
  const auto size = std::filesystem::file_size(resolved, ec);
  if (ec || size > maxFileBytes_) return notFound();

  std::ifstream in(resolved, std::ios::binary);
  if (!in) return notFound();
  std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return {200, std::string(contentTypeFor(segments.back())), std::move(body)};
}

}  // namespace korvo::platform::datasnap
