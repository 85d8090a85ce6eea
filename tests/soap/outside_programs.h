#pragma once

// Programs that no one here wrote, which the web-service client tests hold
// our requests against: a strict XML parser (xmllint) and a SOAP server
// built with spyne (Python). Each is looked up at run time; a test skips
// when its program is missing.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace korvo::soap::testing {

// The first file called `name` in the folders of PATH; nothing when none.
inline std::optional<std::filesystem::path> programInPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A program started with `arguments`, its standard output and error sent to
// `output` (or nowhere). The destructor kills and reaps it if it still runs.
class Spawned {
 public:
  Spawned(const std::filesystem::path& program, std::vector<std::string> arguments,
          const std::filesystem::path& output = "/dev/null") {
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + program.string());
  }
  ~Spawned() {
    if (exited_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  // Waits for the end and answers the exit status (-1 when killed by a signal).
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // True once the program has ended; reaps it then.
  bool ended() {
    if (exited_) return true;
    int status = 0;
    exited_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
    return exited_;
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
};

inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// xmllint (libxml2), which refuses whatever XML 1.0 does not allow,
// such as a declaration anywhere but at the very start.
class StrictXmlParser {
 public:
  StrictXmlParser() : program_(programInPath("xmllint")) {}
  bool available() const { return program_.has_value(); }

  // Nothing when `text` is a well-formed XML document, else the parser's complaint.
  std::optional<std::string> complaint(const std::string& text) const {
    korvo::testing::TempDir scratch;
    const auto document = scratch.path() / "document.xml";
    const auto output = scratch.path() / "xmllint.txt";
    std::ofstream(document, std::ios::binary) << text;
    Spawned xmllint(*program_, {"--noout", "--nonet", document.string()}, output);
    if (xmllint.wait() == 0) return std::nullopt;
    auto said = fileText(output);
    return said.empty() ? std::string("xmllint refused the document") : said;
  }

 private:
  std::optional<std::filesystem::path> program_;
};

// The spyne server of tests/soap/spyne_servicoweb.py, on a free loopback port.
class SpyneServer {
 public:
  // A Python 3 that can import spyne: Debian's own interpreter first, since
  // python3-spyne installs there, then the python3 of PATH. Nothing when none.
  static std::optional<std::filesystem::path> interpreter() {
    std::vector<std::filesystem::path> candidates{"/usr/bin/python3"};
    if (auto inPath = programInPath("python3")) candidates.push_back(*inPath);
    for (const auto& candidate : candidates) {
      if (::access(candidate.c_str(), X_OK) != 0) continue;
      Spawned probe(candidate, {"-c", "import spyne, lxml"});
      if (probe.wait() == 0) return candidate;
    }
    return std::nullopt;
  }

  // Starts the server for `serviceNamespace` and waits (30 s at most) until it listens.
  SpyneServer(const std::filesystem::path& python, const std::string& serviceNamespace) {
    const char* data = std::getenv("KORVO_TEST_DATA");
    const auto script = std::filesystem::path(data ? data : ".") / "spyne_servicoweb.py";
    const auto portFile = scratch_.path() / "port";
    log_ = scratch_.path() / "spyne.log";
    process_.emplace(
        python,
        std::vector<std::string>{script.string(), "--namespace", serviceNamespace, "--port-file", portFile.string()},
        log_);
    for (int attempt = 0; attempt < 600; ++attempt) {
      if (std::filesystem::exists(portFile)) {
        port_ = static_cast<unsigned short>(std::stoi(fileText(portFile)));
        return;
      }
      if (process_->ended()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the spyne server did not start: " + fileText(log_));
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/servicoweb.asmx"; }
  // What the server wrote (Python tracebacks, if any).
  std::string log() const { return fileText(log_); }

 private:
  korvo::testing::TempDir scratch_;
  std::filesystem::path log_;
  std::optional<Spawned> process_;
  unsigned short port_ = 0;
};

}  // namespace korvo::soap::testing
