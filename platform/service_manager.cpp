#include "platform/service_manager.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <sstream>
#include <thread>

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
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  const int code = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (code != 0) {
    throw Error("Cannot run " + arguments.front() + ": " + std::strerror(code));
  }
  // Nobody waits for the outcome, but the child must not stay a zombie.
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace korvo::platform
