/*
 * Splits a start command into words, runs it as a child process with the service name as its last
 * argument, and finds unit files in a list of folders. The constructor fills command_, and
 * requestStart() works on a copy of it, so one object serves repeated requests.
 * installedUnitName() is static and touches none of that state.
 */
#include "platform/service_manager.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/ascii.h"
#include "platform/error.h"

extern char** environ;

namespace korvo::platform {

ServiceManager::ServiceManager(std::string_view startCommand) {
  std::istringstream words{std::string(startCommand)};
  for (std::string word; words >> word;) command_.push_back(std::move(word));
  if (command_.empty()) throw Error("The service start command is empty");
}

void ServiceManager::requestStart(std::string_view serviceName) const {
  if (serviceName.empty()) throw Error("No service name to start");
  std::vector<std::string> arguments = command_;
  arguments.emplace_back(serviceName);
  std::vector<char*> argv;
  // These pointers lead into `arguments`, which must neither grow nor go away before the spawn has
  // returned; the list ends with a null pointer, as exec requires.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  const int code = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (code != 0) {
    // posix_spawnp hands back the error number as its result, so the message is made from `code`,
    // not errno.
    throw Error("Cannot run " + arguments.front() + ": " + std::strerror(code));
  }
  // Nobody waits for the outcome, but the child must not stay a zombie.
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

std::optional<std::string> ServiceManager::installedUnitName(std::string_view serviceName,
                                                             std::string_view searchPath) {
  constexpr std::string_view kSuffix = ".service";
  const std::string wanted = std::string(serviceName) + std::string(kSuffix);
  std::vector<std::filesystem::path> folders;
  // Empty pieces are skipped: "/a::/b" gives /a and /b, and an empty path gives no folder.
  for (std::size_t start = 0; start <= searchPath.size();) {
    auto end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    if (end > start) folders.emplace_back(searchPath.substr(start, end - start));
    start = end + 1;
  }
  std::error_code error;
  for (const auto& folder : folders) {
    if (std::filesystem::exists(folder / wanted, error)) return std::string(serviceName);
  }
  // A second pass over all folders, so that an exact name in a late folder beats a case variant in
  // an early one.
  for (const auto& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const auto name = entry.path().filename().string();
      if (equalsIgnoringAsciiCase(name, wanted)) return name.substr(0, name.size() - kSuffix.size());
    }
  }
  return std::nullopt;
}

}  // namespace korvo::platform
