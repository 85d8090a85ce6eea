// `davudizevurazidiz --check` as a technician runs it: the real executable
// in a folder of its own, set up as an installed service, with its ERP
// database on the Firebird test server and the stand-in cloud server. Every
// run is held to the report's form, and to printing no secret setting's value.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/scratch_directory.h"
#include "tests/erp/test_server.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/serving_station.h"
#include "tests/support/temp_dir.h"

namespace korvo::service {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr std::string_view kRemotePassword = "Remoto-Distinto-5291";
constexpr std::string_view kCloudPassword = "Nuvem-Distinta-8734";
const std::vector<std::string> kChecks{"settings", "database", "run flag",  "stations", "erp",
                                       "cloud",    "tcp port", "http port", "web root"};

std::string readFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

struct CheckRun {
  int exitCode = -1;
  std::string output;  // standard output: the report
  std::string errors;  // standard error: what a sanitizer build adds at exit, say
};

class CheckedInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    firebird_ = erp_testing::testServer();
    if (auto problem = erp_testing::serverUnavailable(firebird_)) FAIL() << *problem;
    erp_.emplace(firebird_, "loja.fdb", /*withSchema=*/false);

    fs::copy_file(KORVO_SERVICE_EXECUTABLE, program());
    fs::create_directory(dir_.path() / "www");
    fs::permissions(dir_.path() / "www", static_cast<fs::perms>(0755));
    const auto& erpText = erp_->connectionText();
    korvo::testing::writeStoreConfiguration(dir_.path(), {firebird_.host, static_cast<std::uint16_t>(firebird_.port),
                                                          erpText.substr(erpText.find(':') + 1), cloud_.httpPort()});
    tcpPort_ = korvo::testing::freeLoopbackPort();
    httpPort_ = korvo::testing::freeLoopbackPort();
    sql("UPDATE ESTACAO SET PORTA_WEBDODODODO = " + std::to_string(httpPort_));

    setting("remote.listen_address", "127.0.0.1");
    setting("remote.tcp_port", std::to_string(tcpPort_));
    setting("remote.password", std::string(kRemotePassword));
    setting("erp.admin_password", firebird_.options.password);
    setting("cloud.user", cloud_.options().user);
    setting("cloud.password", std::string(kCloudPassword));
    setting("registry.root", (dir_.path() / "registro").string());
    setting("service_manager.start_command", "true");
    setting("service_manager.unit_search_path", (dir_.path() / "unidades").string());
  }

  fs::path program() const { return dir_.path() / "davudizevurazidiz"; }
  fs::path database() const { return dir_.path() / "raviduda.sqlite"; }
  fs::path settingsFile() const { return dir_.path() / "davudizevurazidiz.conf"; }

  void setting(const std::string& key, const std::string& value) {
    std::ofstream(settingsFile(), std::ios::app) << key << " = " << value << "\n";
  }

  void sql(const std::string& text) {
    platform::SqliteDatabase connection(database(), {});
    connection.execute(text);
  }

  // Every file under the folder with its bytes (the executable's left out),
  // directories by name.
  std::map<std::string, std::string> folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      const auto name = fs::relative(entry.path(), dir_.path()).string();
      const bool contents = entry.is_regular_file() && entry.path() != program();
      files[name + (entry.is_directory() ? "/" : "")] = contents ? readFile(entry.path()) : "";
    }
    return files;
  }

  // Runs the check from "/" (the program must find its files beside itself)
  // with this process's environment plus `environment` ("NAME=value"), and
  // holds its output to the report's form and to printing no secret.
  CheckRun check(bool asJson = false, const std::vector<std::string>& environment = {}) {
    std::string command = "cd / && env";
    for (const auto& variable : environment) command += " '" + variable + "'";
    // Standard error apart, outside the folder the check must leave alone.
    const auto errors = errorScratch_.path() / "stderr.txt";
    command += " '" + program().string() + "' --check" + (asJson ? " --json" : "") + " 2> '" + errors.string() + "'";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << command;
      return run;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errorText(errors);
    run.errors.assign(std::istreambuf_iterator<char>(errorText), {});

    for (const auto secret : {kRemotePassword, kCloudPassword, std::string_view(firebird_.options.password)}) {
      EXPECT_EQ(run.output.find(secret), std::string::npos) << "a secret was printed:\n" << run.output;
      EXPECT_EQ(run.errors.find(secret), std::string::npos) << "a secret was printed:\n" << run.errors;
    }
    if (asJson) {
      EXPECT_TRUE(json::accept(run.output)) << run.output;
    } else {
      for (const auto& line : linesOf(run.output)) {
        const bool verdict = line.starts_with("OK    ") || line.starts_with("FAIL  ");
        EXPECT_TRUE(verdict && line.ends_with(" ms)")) << "not a report line: " << line;
      }
    }
    return run;
  }

  // The checks of a JSON report by name, in order, and the first of each name.
  static std::vector<std::string> names(const json& report) {
    std::vector<std::string> found;
    for (const auto& item : report["checks"]) found.push_back(item["name"]);
    return found;
  }
  static json item(const json& report, const std::string& name) {
    for (const auto& entry : report["checks"]) {
      if (entry["name"] == name) return entry;
    }
    return json{};
  }

  static korvo::testing::CloudTestServer::Options cloudOptions() {
    korvo::testing::CloudTestServer::Options options;
    options.password = kCloudPassword;
    return options;
  }

  korvo::testing::TempDir dir_;
  korvo::testing::TempDir errorScratch_;
  korvo::testing::CloudTestServer cloud_{cloudOptions()};
  erp_testing::TestServer firebird_;
  std::optional<erp_testing::ErpDatabase> erp_;
  std::uint16_t tcpPort_ = 0;
  std::uint16_t httpPort_ = 0;
};

TEST_F(CheckedInstallation, EveryCheckHoldsOnAWorkingInstallationAndNothingIsWritten) {
  const auto before = folder();
  const auto text = check();
  EXPECT_EQ(text.exitCode, 0) << text.output;
  const auto lines = linesOf(text.output);
  const std::vector<std::string> labels{"settings ",
                                        "database ",
                                        "run flag ",
                                        "stations ",
                                        "erp " + erp_->connectionText() + " ",
                                        "cloud 127.0.0.1:" + std::to_string(cloud_.httpPort()) + " ",
                                        "tcp port 127.0.0.1:" + std::to_string(tcpPort_) + " ",
                                        "http port 127.0.0.1:" + std::to_string(httpPort_) + " ",
                                        "web root "};
  ASSERT_EQ(lines.size(), labels.size()) << text.output;
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_TRUE(lines[i].starts_with("OK    " + labels[i])) << lines[i];
  EXPECT_NE(text.output.find("raviduda.sqlite passes quick_check, schema version 18"), std::string::npos);
  EXPECT_NE(text.output.find("1 serving station: LOJA01 (platform 1)"), std::string::npos);
  EXPECT_NE(text.output.find("tcp port 127.0.0.1:" + std::to_string(tcpPort_) + " free"), std::string::npos);
  EXPECT_EQ(cloud_.callsOf("Ping").size(), 1u);

  const auto asJson = check(true);
  EXPECT_EQ(asJson.exitCode, 0);
  const auto report = json::parse(asJson.output);
  EXPECT_EQ(report["ok"], true);
  EXPECT_EQ(names(report), kChecks);
  for (const auto& entry : report["checks"]) EXPECT_EQ(entry["ok"], true) << entry;
  EXPECT_EQ(item(report, "erp")["target"], erp_->connectionText());

  EXPECT_EQ(folder(), before) << "the check changed the installation's folder";
}

TEST_F(CheckedInstallation, AnUnreachableErpFailsItsLineAlone) {
  std::uint16_t closedPort = 0;
  {
    korvo::testing::Socket gone;
    auto address = korvo::testing::loopback(0);
    ::bind(gone.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(gone.fd, reinterpret_cast<sockaddr*>(&address), &size);
    closedPort = ntohs(address.sin_port);
  }
  erp_testing::ScratchDirectory elsewhere;
  struct Case {
    std::string what;
    std::string change;
  };
  const Case cases[] = {
      {"a loopback port nothing listens on", "UPDATE ESTACAO SET PORTA = " + std::to_string(closedPort)},
      {"a database that does not exist", "UPDATE ESTACAO SET PORTA = " + std::to_string(firebird_.port) +
                                             ", ARQ_FDB = '" + (elsewhere.path() / "ausente.fdb").string() + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sql(c.change);
    const auto before = folder();
    const auto run = check(true);
    EXPECT_EQ(run.exitCode, 1);
    const auto report = json::parse(run.output);
    EXPECT_EQ(report["ok"], false);
    EXPECT_EQ(names(report), kChecks);
    for (const auto& entry : report["checks"]) EXPECT_EQ(entry["ok"], entry["name"] != "erp") << entry;
    EXPECT_FALSE(item(report, "erp")["detail"].get<std::string>().empty());
    EXPECT_TRUE(check().output.find("\nFAIL  erp ") != std::string::npos);
    EXPECT_EQ(folder(), before);
  }
}

TEST_F(CheckedInstallation, ADamagedConfigurationDatabaseFailsAndIsLeftByteForByte) {
  const auto original = readFile(database());
  ASSERT_GT(original.size(), 8192u);
  const std::size_t page = static_cast<std::size_t>(static_cast<unsigned char>(original[16])) << 8 |
                           static_cast<unsigned char>(original[17]);
  std::mt19937 random(7);
  auto garbage = std::string(8192, '\0');
  for (auto& byte : garbage) byte = static_cast<char>(random());
  auto pageDamaged = original;
  for (std::size_t i = 2 * page; i < 3 * page; ++i) pageDamaged[i] = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;  // part of the database line
  };
  const Case cases[] = {
      {"garbage bytes", garbage, "file is not a database"},
      {"the first half of the file", original.substr(0, original.size() / 2), "malformed"},
      {"a page overwritten", pageDamaged, "fails its integrity check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(database(), std::ios::binary | std::ios::trunc) << c.bytes;
    const auto before = folder();
    const auto text = check();
    EXPECT_EQ(text.exitCode, 1);
    const auto lines = linesOf(text.output);
    ASSERT_GE(lines.size(), 2u) << text.output;
    EXPECT_TRUE(lines[0].starts_with("OK    settings")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("FAIL  database                 " + database().string() + ": ")) << lines[1];
    EXPECT_NE(lines[1].find(c.reason), std::string::npos) << lines[1];
    for (const char* name : {"run flag", "stations", "erp", "cloud", "http port"}) {
      EXPECT_NE(text.output.find("FAIL  " + std::string(name)), std::string::npos) << name << "\n" << text.output;
    }
    EXPECT_NE(text.output.find("not run: the configuration database could not be read"), std::string::npos);
    EXPECT_EQ(folder(), before) << "the check changed the installation's folder";
    EXPECT_EQ(readFile(database()), c.bytes);
  }
}

TEST_F(CheckedInstallation, SettingsThatCannotBeReadFailTheFirstLineWithTheReasonAndStopTheRest) {
  const auto file = settingsFile().string();
  const auto settings = readFile(settingsFile());
  const auto nextLine = std::to_string(linesOf(settings).size() + 1);
  struct Case {
    const char* what;
    std::string line;                      // appended to the settings file
    std::vector<std::string> environment;  // added to the environment
    std::string reason;
    bool directory = false;  // a directory in the file's place
  };
  const Case cases[] = {
      {"a directory in its place", "", {}, "Cannot read the settings file " + file + ": it is a directory", true},
      {"a line without '='", "remote.tcp_port 211", {}, file + ":" + nextLine + ": expected 'key = value'"},
      {"an unknown key", "remote.pasword = x", {}, file + ":" + nextLine + ": unknown setting 'remote.pasword'"},
      {"a value out of range",
       "remote.call_threads = 0",
       {},
       file + ":" + nextLine + ": setting 'remote.call_threads' must be a whole number from 1 to 256"},
      {"a variable that names no setting",
       "",
       {"DAVUDIZEVURAZIDIZ_REMOTE_PASWORD=x"},
       "environment variable DAVUDIZEVURAZIDIZ_REMOTE_PASWORD: names no setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(settingsFile());
    if (c.directory) {
      fs::create_directory(settingsFile());
    } else {
      std::ofstream(settingsFile()) << settings << c.line << (c.line.empty() ? "" : "\n");
    }
    const auto before = folder();
    const auto text = check(false, c.environment);
    EXPECT_EQ(text.exitCode, 1) << text.output;
    const auto lines = linesOf(text.output);
    ASSERT_EQ(lines.size(), kChecks.size()) << text.output;
    EXPECT_TRUE(lines[0].starts_with("FAIL  settings                 " + c.reason + " (")) << lines[0];
    for (std::size_t i = 1; i < kChecks.size(); ++i) {
      EXPECT_TRUE(lines[i].starts_with("FAIL  " + kChecks[i] + " ")) << lines[i];
      EXPECT_NE(lines[i].find("not run: the settings could not be read"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(folder(), before);
  }
}

// Messages from outside may echo what was sent; a secret is masked wherever it shows.
TEST_F(CheckedInstallation, NoSecretIsPrintedEvenWhereAMessageEchoesIt) {
  cloud_.script("Ping",
                korvo::testing::CloudScript::error("login refused for password " + std::string(kCloudPassword)));
  const auto run = check(true);
  EXPECT_EQ(run.exitCode, 1);
  const auto cloud = item(json::parse(run.output), "cloud");
  EXPECT_EQ(cloud["ok"], false);
  EXPECT_NE(cloud["detail"].get<std::string>().find("login refused for password ********"), std::string::npos) << cloud;
}

// The service running holds its ports, and says so; the configuration
// database is read beside it, open in write-ahead-log mode.
TEST_F(CheckedInstallation, WhileTheServiceRunsItsPortsAreHeldByItAndThatHolds) {
  korvo::testing::ChildProcess service(program(), {});
  const auto log = dir_.path() / "LogDavudizevuRazidiz.log";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (readFile(log).find("Servidor WebServiceDodoDodo --> True") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(readFile(log).find("Servidor WebServiceDodoDodo --> True"), std::string::npos) << readFile(log);
  ASSERT_TRUE(fs::exists(database().string() + "-wal"));

  auto before = folder();
  const auto text = check();
  EXPECT_EQ(text.exitCode, 0) << text.output;
  const auto held = "held by this service (pid " + std::to_string(service.pid()) + ")";
  EXPECT_NE(text.output.find("OK    tcp port 127.0.0.1:" + std::to_string(tcpPort_) + " " + held), std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("OK    http port 127.0.0.1:" + std::to_string(httpPort_) + " " + held), std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("OK    database "), std::string::npos) << text.output;
  // The reader may note itself in the shared-memory index; every other file stays as it was.
  auto after = folder();
  before.erase("raviduda.sqlite-shm");
  after.erase("raviduda.sqlite-shm");
  EXPECT_EQ(after, before);
}

// Another program on the station's HTTP port fails that line.
TEST_F(CheckedInstallation, AnotherProgramOnTheHttpPortFailsItsLine) {
  korvo::testing::Socket taken;
  auto address = korvo::testing::loopback(httpPort_);
  ASSERT_EQ(::bind(taken.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken.fd, 1), 0);
  const auto run = check(true);
  EXPECT_EQ(run.exitCode, 1);
  const auto http = item(json::parse(run.output), "http port");
  EXPECT_EQ(http["ok"], false);
  EXPECT_NE(http["detail"].get<std::string>().find("in use by another program (pid " + std::to_string(::getpid())),
            std::string::npos)
      << http;
}

TEST_F(CheckedInstallation, OnlyCheckMayTakeJson) {
  const auto run = [&](const std::string& arguments) {
    const auto command = "'" + program().string() + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--check --json"), 0);
  EXPECT_EQ(run("--json"), 2);
  EXPECT_EQ(run("--check --xml"), 2);
  EXPECT_EQ(run("--check --json --json"), 2);
  EXPECT_EQ(run("--install --json"), 2);
  const auto help = "'" + program().string() + "' --help";
  FILE* pipe = ::popen(help.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  EXPECT_NE(text.find("--check [--json]"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvo::service
