// `davudizevurazidiz --check` as a technician runs it: the real executable
// in a folder of its own, set up as an installed service, with its ERP
// database on the Firebird test server and the stand-in cloud server. Every
// run is held to the report's form, and to printing no secret setting's value.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "erp/erp_sql.h"
#include "platform/base64.h"
#include "platform/firebird/connection.h"
#include "platform/firebird/query.h"
#include "platform/percent_encoding.h"
#include "platform/process_list.h"
#include "platform/secret_mask.h"
#include "platform/settings.h"
#include "platform/sqlite.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_schema.h"
#include "tests/erp/scratch_directory.h"
#include "tests/erp/test_server.h"
#include "tests/support/blackhole_listener.h"
#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback.h"
#include "tests/support/serving_station.h"
#include "tests/support/sqlite_shell.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_database.h"

namespace korvo::service {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Each test starts from a fixture that builds a complete installation in a temporary folder, then
// breaks one thing in it: the settings, the configuration database, the ERP, a port or a
// certificate. The program then runs as a child process through check(), which holds the output to
// the report's form and looks for secrets before handing the result back. Tests read the text
// report by line position or the JSON report by check name. Several also compare a snapshot of the
// folder from before the run with one from after it, so the snapshot has to follow the test's own
// changes.
constexpr std::string_view kRemotePassword = "Remoto-Distinto-5291";
constexpr std::string_view kCloudPassword = "Nuvem-Distinta-8734";
// The names stand in report order, and tests rely on it both through this list and through bare
// indices: lines[1] is descriptors, lines[2] database, lines[3] the run flag and lines[4]
// stations. A check added in the middle shifts those indices and needs its place in the labels of
// the working-installation test too.
const std::vector<std::string> kChecks{"settings", "descriptors",    "database", "run flag", "stations",
                                       "erp",      "erp statements", "cloud",    "tcp port", "http port",
                                       "https",    "web root",       "exposure"};

using korvo::testing::fileText;

// std::hash promises equal results only within one run of a program, which is enough here because
// both snapshots come from the same test process. The value must not be stored or written into an
// expectation.
std::string digestOf(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes, checksum " + std::to_string(std::hash<std::string>{}(bytes));
}

// getline drops the line ends, and a final newline adds no empty last entry, so the count equals
// the number of report lines. An empty line in the middle is kept, and check() then rejects it as
// not being a report line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

struct CheckRun {
  // Stays -1 when the command could not be started or did not end by exiting, so it matches none
  // of the statuses the tests expect.
  int exitCode = -1;
  std::string output;  // standard output: the report
  std::string errors;  // standard error: what a sanitizer build adds at exit, say
};

class CheckedInstallation : public ::testing::Test {
 protected:
  // The order matters: the ERP database must be open before its path is read, and the store
  // configuration must be written before sql() can update its ESTACAO row. A fatal failure here
  // makes GoogleTest skip the test body.
  void SetUp() override {
    if (auto problem = korvo::testing::openTestDatabase(firebird_, erp_, "loja.fdb")) FAIL() << *problem;

    fs::copy_file(KORVO_SERVICE_EXECUTABLE, program());
    fs::create_directory(dir_.path() / "www");
    // create_directory leaves the mode to the process's umask, so it could differ from one machine
    // to the next. Setting it outright gives each run the same folder.
    fs::permissions(dir_.path() / "www", static_cast<fs::perms>(0755));
    const auto& erpText = erp_->connectionText();
    // The path is what follows the first colon of the connection text:
    // "server/3050:/data/loja.fdb" gives "/data/loja.fdb". Without a colon, npos + 1 wraps to 0
    // and the whole text is taken.
    korvo::testing::writeStoreConfiguration(dir_.path(), {firebird_.host, static_cast<std::uint16_t>(firebird_.port),
                                                          erpText.substr(erpText.find(':') + 1), cloud_.httpPort()});
    tcpPort_ = korvo::testing::freeLoopbackPort();
    httpPort_ = korvo::testing::freeLoopbackPort();
    // The HTTP port belongs to the station's row in the configuration database, while the TCP port
    // is a setting in the file. That is why a damaged database takes the http port line down with
    // it but not the tcp port line.
    sql("UPDATE ESTACAO SET PORTA_WEBDODODODO = " + std::to_string(httpPort_));

    setting("remote.listen_address", "127.0.0.1");
    setting("remote.tcp_port", std::to_string(tcpPort_));
    setting("remote.password", std::string(kRemotePassword));
    setting("erp.admin_password", firebird_.options.password);
    setting("cloud.user", cloud_.options().user);
    setting("cloud.password", std::string(kCloudPassword));
    // This and the next two settings keep the runs away from the machine's own registry and
    // service manager: the paths lie inside the temporary folder, and the start command `true`
    // exits with 0 and does nothing.
    setting("registry.root", (dir_.path() / "registro").string());
    setting("service_manager.start_command", "true");
    setting("service_manager.unit_search_path", (dir_.path() / "unidades").string());
  }

  fs::path program() const { return dir_.path() / "davudizevurazidiz"; }
  fs::path database() const { return dir_.path() / "raviduda.sqlite"; }
  fs::path settingsFile() const { return dir_.path() / "davudizevurazidiz.conf"; }

  // Appends, so calls add up and the first one creates the file if need be. The temporary stream
  // is closed at the end of its statement, before the mode is set. The exact " = " between key and
  // value matters, as a later test splits the lines on it to turn them into environment variables.
  void setting(const std::string& key, const std::string& value) {
    std::ofstream(settingsFile(), std::ios::app) << key << " = " << value << "\n";
    // As the documentation asks: it holds the passwords.
    fs::permissions(settingsFile(), fs::perms::owner_read | fs::perms::owner_write);
  }

  // The connection lives only for this call, so the test holds no lock when the program runs. If
  // it is the last one on a write-ahead-log database, closing it also makes SQLite move the log
  // into the main file and delete the -wal.
  void sql(const std::string& text) {
    platform::SqliteDatabase connection(database(), {});
    connection.execute(text);
  }

  // Every file under the folder with its size and a checksum of its bytes
  // (the executable's left out), directories by name.
  std::map<std::string, std::string> folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      const auto name = fs::relative(entry.path(), dir_.path()).string();
      // The executable keeps its entry with an empty value, so its disappearance would still show,
      // but its bytes are not read for each snapshot. A directory also has an empty value and is
      // told apart by the slash after its name, as in "www/".
      const bool contents = entry.is_regular_file() && entry.path() != program();
      files[name + (entry.is_directory() ? "/" : "")] = contents ? digestOf(fileText(entry.path())) : "";
    }
    return files;
  }

  // Runs the program with `arguments` from "/" (it must find its files beside
  // itself) with this process's environment plus `environment` ("NAME=value").
  CheckRun runProgram(const std::string& arguments, const std::vector<std::string>& environment) {
    // Each variable is wrapped in single quotes so that spaces and shell characters reach the
    // program unchanged. A value must therefore hold no single quote itself, as that would end the
    // quoting early.
    std::string command = "cd / && env";
    for (const auto& variable : environment) command += " '" + variable + "'";
    // Standard error apart, outside the folder the check must leave alone.
    const auto errors = errorScratch_.path() / "stderr.txt";
    // `arguments` is left unquoted on purpose, so the shell splits "--check --json" into two
    // words. The redirection empties the error file on each run, so the text read back belongs to
    // this run alone.
    command += " '" + program().string() + "' " + arguments + " 2> '" + errors.string() + "'";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << command;
      return run;
    }
    char buffer[4096];
    // Reads until the pipe's writing end is closed, before pclose waits for the program. Waiting
    // first could block for good: a program with more output than the pipe holds would be stuck
    // writing it. Standard error goes to a file, so there is no second pipe to drain.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // The status is that of the shell popen started, which passes on the program's own. A program
    // ended by a signal arrives either as 128 plus the signal's number, say 139 for SIGSEGV, or as
    // -1, and neither can pass for 0 or 1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errorText(errors);
    run.errors.assign(std::istreambuf_iterator<char>(errorText), {});
    return run;
  }

  // Runs the check and holds its output to the report's form and to printing no secret.
  CheckRun check(bool asJson = false, const std::vector<std::string>& environment = {}) {
    const auto run = runProgram(asJson ? "--check --json" : "--check", environment);
    // Both streams are searched, whatever the test is about. A secret must not be empty: find
    // gives 0 for an empty text, which would count as printed.
    for (const auto secret : {kRemotePassword, kCloudPassword, std::string_view(firebird_.options.password)}) {
      EXPECT_EQ(run.output.find(secret), std::string::npos) << "a secret was printed:\n" << run.output;
      EXPECT_EQ(run.errors.find(secret), std::string::npos) << "a secret was printed:\n" << run.errors;
    }
    // These are EXPECT checks because ASSERT cannot be used in a function that returns a value.
    // The run is handed back even when its form is wrong, so the caller's own checks still report.
    if (asJson) {
      EXPECT_TRUE(json::accept(run.output)) << run.output;
    } else {
      // The verdict and its spaces fill six characters, so the label starts at index 6 on each
      // line, and the line ends with the time the check took, as in "(3 ms)". Empty output passes
      // this loop, which is why callers also look at the number of lines or at their text.
      for (const auto& line : linesOf(run.output)) {
        const bool verdict = line.starts_with("OK    ") || line.starts_with("WARN  ") || line.starts_with("FAIL  ");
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
    // Null JSON stands for a check that is absent from the report, and none of the values the
    // tests expect equals it.
    return json{};
  }

  // A server certificate of `ca` that began 60 days ago and ends `left` from now.
  static korvo::testing::CertificateFiles certificateEnding(const fs::path& folder,
                                                            const korvo::testing::CertificateFiles& ca,
                                                            std::string name,
                                                            std::chrono::system_clock::duration left) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    korvo::testing::ServerCertificateOptions options;
    options.name = std::move(name);
    options.notBefore = now - std::chrono::days(60);
    options.notAfter = now + left;
    return korvo::testing::makeServerCertificate(folder, ca, options);
  }

  // Static because it runs while the fixture's members are still being initialised. It must not
  // use any of them.
  static korvo::testing::CloudTestServer::Options cloudOptions() {
    korvo::testing::CloudTestServer::Options options;
    options.password = kCloudPassword;
    return options;
  }

  // Members are destroyed in reverse order, so the ERP database goes before the server object it
  // was opened with, and this folder goes last. Keep that order when adding members.
  korvo::testing::TempDir dir_;
  korvo::testing::TempDir errorScratch_;
  korvo::testing::CloudTestServer cloud_{cloudOptions()};
  erp_testing::TestServer firebird_;
  // Empty until SetUp opens the database, so nothing that runs before SetUp may dereference it.
  std::optional<erp_testing::ErpDatabase> erp_;
  std::uint16_t tcpPort_ = 0;
  std::uint16_t httpPort_ = 0;
};

// Caps that need more descriptors than the hard limit gives would make calls
// fail with EMFILE under a crowd: the line names both numbers.
TEST_F(CheckedInstallation, CapsAboveTheHardDescriptorLimitFailTheirLineWithTheNumbers) {
  // A child process inherits its parent's limits, so the hard limit read here is also the one the
  // checked program sees and prints.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // 65,536 connections per transport, 16 call threads: 131,200 descriptors.
  if (limit.rlim_max >= 131'200) GTEST_SKIP() << "the hard limit here is " << limit.rlim_max;
  // One setting caps both transports: 2 x 65,536 = 131,072 connections, and 64 + 64 more
  // descriptors make the 131,200 that the line must name.
  const auto text = check(false, {"DAVUDIZEVURAZIDIZ_REMOTE_MAX_CONNECTIONS=65536"});
  EXPECT_EQ(text.exitCode, 1) << text.output;
  const auto lines = linesOf(text.output);
  // Fatal, because lines[1] is read next and would be out of range on a shorter report.
  ASSERT_GE(lines.size(), 2u) << text.output;
  EXPECT_TRUE(lines[1].starts_with("FAIL  descriptors              the hard limit here is " +
                                   std::to_string(limit.rlim_max) +
                                   ", under the 131200 (131072 connections, 64 for the call threads, 64 of the "
                                   "process's own) the settings need: raise LimitNOFILE or lower "
                                   "remote.max_connections"))
      << lines[1];
}

TEST_F(CheckedInstallation, EveryCheckHoldsOnAWorkingInstallationAndNothingIsWritten) {
  // Taken once, ahead of both runs. The comparison at the end of the test therefore covers the
  // text form and the JSON form together.
  const auto before = folder();
  const auto text = check();
  EXPECT_EQ(text.exitCode, 0) << text.output;
  const auto lines = linesOf(text.output);
  // Each label ends in a space, so a longer name cannot pass for a shorter one. The labels with an
  // address also prove that the line names the target taken from the configuration, not just the
  // check.
  const std::vector<std::string> labels{"settings ",
                                        "descriptors ",
                                        "database ",
                                        "run flag ",
                                        "stations ",
                                        "erp " + erp_->connectionText() + " ",
                                        "erp statements " + erp_->connectionText() + " ",
                                        "cloud 127.0.0.1:" + std::to_string(cloud_.httpPort()) + " ",
                                        "tcp port 127.0.0.1:" + std::to_string(tcpPort_) + " ",
                                        "http port 127.0.0.1:" + std::to_string(httpPort_) + " ",
                                        "https ",
                                        "web root ",
                                        "exposure "};
  ASSERT_EQ(lines.size(), labels.size()) << text.output;
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_TRUE(lines[i].starts_with("OK    " + labels[i])) << lines[i];
  // The version here and the statement count below follow the product: a new schema version or
  // another integration statement has to be matched by these texts.
  EXPECT_NE(text.output.find("raviduda.sqlite passes quick_check, schema version 18"), std::string::npos);
  EXPECT_NE(text.output.find("1 serving station: LOJA01 (platform 1)"), std::string::npos);
  EXPECT_NE(text.output.find("all 11 statements of the integration methods prepare"), std::string::npos);
  EXPECT_NE(text.output.find("tcp port 127.0.0.1:" + std::to_string(tcpPort_) + " free"), std::string::npos);
  // Counted before the JSON run, which makes a check of its own and would add to the calls.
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

// What a neighbour or another user could learn is a warning: said on its
// line, in the JSON too, and the exit status stays 0.
TEST_F(CheckedInstallation, ExposureWarnsWithoutFailing) {
  const auto log = dir_.path() / "LogDavudizevuRazidiz.log";
  // `environment` goes to both the text and the JSON run, `arrange` changes the files after the
  // loop has reset them, and `warning` need only be part of the exposure line.
  struct ExposureCase {
    std::string what;
    std::vector<std::string> environment;
    std::function<void()> arrange;
    std::string warning;
  };
  // The first case reads the default password out of a default-constructed Settings, so it follows
  // the product if that default changes. As a variable it takes the place of the password the
  // fixture wrote to the file.
  const ExposureCase cases[] = {
      {"the published default password",
       {"DAVUDIZEVURAZIDIZ_REMOTE_PASSWORD=" + std::string(platform::Settings{}.text("remote.password"))},
       [] {},
       "remote.password is the published default"},
      {"a settings file every user may read",
       {},
       [&] { fs::permissions(settingsFile(), static_cast<fs::perms>(0644)); },
       "davudizevurazidiz.conf is readable by every user of this machine (mode 0644)"},
      {"a log every user may read",
       {},
       [&] {
         std::ofstream(log) << "x\r\n";
         fs::permissions(log, static_cast<fs::perms>(0644));
       },
       "LogDavudizevuRazidiz.log is readable by every user of this machine (mode 0644)"},
      {"calls listening beyond loopback without HTTPS",
       {"DAVUDIZEVURAZIDIZ_REMOTE_LISTEN_ADDRESS=0.0.0.0"},
       [] {},
       "the remote calls listen on 0.0.0.0 without HTTPS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from an owner-only settings file and no log. Otherwise the 0644 mode
    // set by one case would still be there in the next, and the warnings would pile up on the same
    // line. Removing a log that does not exist is not an error.
    fs::permissions(settingsFile(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(log);
    c.arrange();
    const auto text = check(false, c.environment);
    EXPECT_EQ(text.exitCode, 0) << text.output;
    const auto lines = linesOf(text.output);
    ASSERT_FALSE(lines.empty());
    // Exposure is the last check of the report, so its line is the last one.
    EXPECT_TRUE(lines.back().starts_with("WARN  exposure ")) << lines.back();
    EXPECT_NE(lines.back().find(c.warning), std::string::npos) << lines.back();
    const auto report = json::parse(check(true, c.environment).output);
    EXPECT_EQ(report["ok"], true);
    EXPECT_EQ(item(report, "exposure")["warning"], true);
  }
}

// The HTTPS pair as the start would load it: its subject and expiry on the
// line; an expired certificate, a key of another or one others may read
// fail; one that expires soon warns. With HTTPS on, calls beyond loopback
// are no longer called readable.
TEST_F(CheckedInstallation, HttpsNamesItsCertificateAndFailsWhatCallersWouldRefuse) {
  const auto folder = dir_.path() / "tls";
  fs::create_directories(folder);
  const auto ca = korvo::testing::makeTestCertificates(folder).ca;
  const auto made = [&](std::string name, std::chrono::system_clock::duration left) {
    return certificateEnding(folder, ca, std::move(name), left);
  };
  const auto settingsOf = [](const korvo::testing::CertificateFiles& files) {
    return std::vector<std::string>{"DAVUDIZEVURAZIDIZ_REMOTE_TLS_CERTIFICATE=" + files.certificate.string(),
                                    "DAVUDIZEVURAZIDIZ_REMOTE_TLS_PRIVATE_KEY=" + files.key.string(),
                                    "DAVUDIZEVURAZIDIZ_REMOTE_LISTEN_ADDRESS=0.0.0.0"};
  };
  auto open = made("open", std::chrono::days(90));
  fs::permissions(open.key, static_cast<fs::perms>(0644));
  struct HttpsCase {
    std::string what;
    std::vector<std::string> environment;
    std::string verdict;
    std::string text;
  };
  const HttpsCase cases[] = {
      {"a valid pair", settingsOf(made("valid", std::chrono::days(90) + 1h)), "OK  ",
       "CN=localhost,O=Korvo test, valid until "},
      {"a pair that expires soon", settingsOf(made("soon", std::chrono::days(10) + 1h)), "WARN",
       "(10 days left): renew it, then send SIGHUP"},
      {"an expired certificate", settingsOf(made("expired", -std::chrono::days(1))), "FAIL", "expired on "},
      {"a key of another certificate", settingsOf(korvo::testing::makeMismatchedPair(folder, ca)), "FAIL",
       "does not belong to the certificate"},
      {"a key others may read", settingsOf(open), "FAIL", "others may read or write it (mode 0644)"},
      {"a certificate without its key",
       {"DAVUDIZEVURAZIDIZ_REMOTE_TLS_CERTIFICATE=" + open.certificate.string()},
       "FAIL",
       "go together"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto text = check(false, c.environment);
    EXPECT_EQ(text.exitCode, c.verdict == "FAIL" ? 1 : 0) << text.output;
    std::string line;
    for (const auto& each : linesOf(text.output)) {
      if (each.substr(6).starts_with("https ")) line = each;
    }
    EXPECT_TRUE(line.starts_with(c.verdict)) << line;
    EXPECT_NE(line.find(c.text), std::string::npos) << line;
    if (c.verdict != "FAIL") {
      EXPECT_EQ(text.output.find("without HTTPS"), std::string::npos) << text.output;
    }
  }
}

// Over TLS the cloud line names the certificate the handshake verified, and
// fails with the reason a call would meet.
TEST_F(CheckedInstallation, ACloudOverTlsNamesItsCertificateAndFailsWhatACallWouldRefuse) {
  const auto folder = errorScratch_.path() / "cloud-tls";
  fs::create_directories(folder);
  const auto ca = korvo::testing::makeTestCertificates(folder).ca;
  const auto made = [&](std::string name, std::chrono::system_clock::duration left) {
    return certificateEnding(folder, ca, std::move(name), left);
  };
  struct CloudTlsCase {
    std::string what;
    korvo::testing::CertificateFiles server;
    bool trustTheCa;
    std::string verdict;
    std::string text;
  };
  const CloudTlsCase cases[] = {
      {"a valid certificate", made("valid", std::chrono::days(90) + 1h), true, "OK  ",
       "Ping answered over TLS; certificate CN=localhost,O=Korvo test, valid until "},
      {"one that expires soon", made("soon", std::chrono::days(10) + 1h), true, "WARN",
       "(10 days left): the chain's server needs a renewal soon"},
      {"an authority the system does not know", made("unknown", std::chrono::days(90)), false, "FAIL",
       "the server's certificate was refused: self-signed certificate in certificate chain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto options = cloudOptions();
    options.tlsCertificate = c.server.certificate;
    options.tlsPrivateKey = c.server.key;
    korvo::testing::CloudTestServer secure(options);
    sql("UPDATE ESTACAO SET DATASNAP_PORTA = " + std::to_string(secure.httpPort()));
    std::vector<std::string> environment{"DAVUDIZEVURAZIDIZ_CLOUD_TLS=1"};
    if (c.trustTheCa) environment.push_back("DAVUDIZEVURAZIDIZ_CLOUD_TLS_CA_FILE=" + ca.certificate.string());
    const auto text = check(false, environment);
    EXPECT_EQ(text.exitCode, c.verdict == "FAIL" ? 1 : 0) << text.output;
    std::string line;
    for (const auto& each : linesOf(text.output)) {
      if (each.substr(6).starts_with("cloud ")) line = each;
    }
    EXPECT_TRUE(line.starts_with(c.verdict)) << line;
    EXPECT_NE(line.find(c.text), std::string::npos) << line;
    EXPECT_EQ(secure.callsOf("Ping").size(), c.verdict == "FAIL" ? 0u : 1u);
  }
}

TEST_F(CheckedInstallation, AnUnreachableErpFailsItsLineAlone) {
  std::uint16_t closedPort = 0;
  {
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which. The
    // socket never listens and goes out of scope with this block, so a connection to that port
    // finds nobody.
    korvo::testing::Socket gone;
    auto address = korvo::testing::loopback(0);
    ::bind(gone.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(gone.fd, reinterpret_cast<sockaddr*>(&address), &size);
    closedPort = ntohs(address.sin_port);
  }
  // The folder exists and only the file in it does not, so this case is about the missing database
  // and not about a missing directory.
  erp_testing::ScratchDirectory elsewhere;
  korvo::testing::BlackholeListener dropsPackets;
  const std::string blackhole = "127.0.0.1:" + std::to_string(dropsPackets.port());
  struct Case {
    std::string what;
    std::string change;
    std::string detail;  // when it is ours to tell
  };
  // The changes add up, as the row is not restored between cases. That is why the second case sets
  // PORTA back to the real server's port before it names an absent file. The third leaves that
  // file name in place, which does not matter because the connection is never made.
  const Case cases[] = {
      {"a loopback port nothing listens on", "UPDATE ESTACAO SET PORTA = " + std::to_string(closedPort), ""},
      {"a database that does not exist",
       "UPDATE ESTACAO SET PORTA = " + std::to_string(firebird_.port) + ", ARQ_FDB = '" +
           (elsewhere.path() / "ausente.fdb").string() + "'",
       ""},
      {"a host that drops packets (the line ends within the connect time-out, not the SYN retries)",
       "UPDATE ESTACAO SET MAQUINA = '127.0.0.1', PORTA = " + std::to_string(dropsPackets.port()),
       "Cannot reach the ERP server: Cannot connect to " + blackhole + ": no answer within 500 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sql(c.change);
    // Taken after sql(), whose own write to the configuration database would otherwise look like a
    // change made by the check.
    const auto before = folder();
    const auto run = check(true, {"DAVUDIZEVURAZIDIZ_ERP_CONNECT_TIMEOUT_MS=500"});
    EXPECT_EQ(run.exitCode, 1);
    const auto report = json::parse(run.output);
    EXPECT_EQ(report["ok"], false);
    EXPECT_EQ(names(report), kChecks);
    for (const auto& entry : report["checks"]) {
      // Only the two names that start with "erp" may fail; an unreachable ERP must leave the other
      // lines holding.
      EXPECT_EQ(entry["ok"], !entry["name"].get<std::string>().starts_with("erp")) << entry;
    }
    EXPECT_FALSE(item(report, "erp")["detail"].get<std::string>().empty());
    // An empty `detail` means that the reason is worded by the system or the server, so the test
    // only asks that there is one.
    if (!c.detail.empty()) {
      EXPECT_EQ(item(report, "erp")["detail"], c.detail);
    }
    EXPECT_EQ(item(report, "erp statements")["detail"], "not run: the ERP database could not be reached");
    // The leading newline ties the match to the start of a line. It can be required because the
    // settings line always comes before the erp line.
    EXPECT_TRUE(check(false, {"DAVUDIZEVURAZIDIZ_ERP_CONNECT_TIMEOUT_MS=500"}).output.find("\nFAIL  erp ") !=
                std::string::npos);
    EXPECT_EQ(folder(), before);
  }
}

TEST_F(CheckedInstallation, ADamagedConfigurationDatabaseFailsAndIsLeftByteForByte) {
  const auto original = fileText(database());
  ASSERT_GT(original.size(), 8192u);
  // An SQLite file keeps its page size in bytes 16 and 17, high byte first: 0x10 0x00 gives 16 x
  // 256 + 0 = 4096. The casts to unsigned char keep a byte above 127 from turning negative.
  const std::size_t page = static_cast<std::size_t>(static_cast<unsigned char>(original[16])) << 8 |
                           static_cast<unsigned char>(original[17]);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. The garbage is
  // drawn before the page, so a change to its length also changes the page's bytes.
  std::mt19937 random(7);
  auto garbage = std::string(8192, '\0');
  for (auto& byte : garbage) byte = static_cast<char>(random());
  auto pageDamaged = original;
  // Overwrites the third page only: with 4096-byte pages, bytes 8192 to 12287. The first page,
  // which holds the file header, stays whole, so the file is still recognised as a database and
  // the damage is left for the integrity check to find.
  for (std::size_t i = 2 * page; i < 3 * page; ++i) pageDamaged[i] = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;  // part of the database line
  };
  // Each case reaches a different stage: garbage has no valid header, the half file has one but
  // lacks the pages behind it, and the overwritten page shows up only in the integrity check.
  const Case cases[] = {
      {"garbage bytes", garbage, "file is not a database"},
      {"the first half of the file", original.substr(0, original.size() / 2), "malformed"},
      {"a page overwritten", pageDamaged, "fails its integrity check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewrites the whole file, so the damage of one case does not carry over to the next. Binary
    // mode and the string's own length keep zero bytes intact.
    std::ofstream(database(), std::ios::binary | std::ios::trunc) << c.bytes;
    const auto before = folder();
    const auto text = check();
    EXPECT_EQ(text.exitCode, 1);
    const auto lines = linesOf(text.output);
    ASSERT_GE(lines.size(), 3u) << text.output;
    EXPECT_TRUE(lines[0].starts_with("OK    settings")) << lines[0];
    EXPECT_TRUE(lines[2].starts_with("FAIL  database                 " + database().string() + ": ")) << lines[2];
    EXPECT_NE(lines[2].find(c.reason), std::string::npos) << lines[2];
    // These checks take what they need from the configuration database. The tcp port is not among
    // them, because its address and port come from the settings file.
    for (const char* name : {"run flag", "stations", "erp", "erp statements", "cloud", "http port"}) {
      EXPECT_NE(text.output.find("FAIL  " + std::string(name)), std::string::npos) << name << "\n" << text.output;
    }
    EXPECT_NE(text.output.find("not run: the configuration database could not be read"), std::string::npos);
    EXPECT_EQ(folder(), before) << "the check changed the installation's folder";
    // Compares the bytes themselves, where the folder snapshot only compares sizes and checksums.
    EXPECT_EQ(fileText(database()), c.bytes);
  }
}

TEST_F(CheckedInstallation, SettingsThatCannotBeReadFailTheFirstLineWithTheReasonAndStopTheRest) {
  const auto file = settingsFile().string();
  // Read once, before any case touches the file, so that each case can start from the fixture's
  // full settings.
  const auto settings = fileText(settingsFile());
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
    // Copes with whatever the case before left in this place, a file or a directory.
    fs::remove_all(settingsFile());
    if (c.directory) {
      fs::create_directory(settingsFile());
    } else {
      // With an empty `line` nothing is appended, so the case of the unknown variable runs on
      // settings that are valid in themselves and can fail only through the environment.
      std::ofstream(settingsFile()) << settings << c.line << (c.line.empty() ? "" : "\n");
    }
    const auto before = folder();
    const auto text = check(false, c.environment);
    EXPECT_EQ(text.exitCode, 1) << text.output;
    const auto lines = linesOf(text.output);
    ASSERT_EQ(lines.size(), kChecks.size()) << text.output;
    // The " (" after the reason is where the time begins, so the whole reason is pinned and
    // nothing may follow it.
    EXPECT_TRUE(lines[0].starts_with("FAIL  settings                 " + c.reason + " (")) << lines[0];
    // Each remaining check still gets a line of its own that says why it did not run, so the
    // report has the same length and order as on a working installation.
    for (std::size_t i = 1; i < kChecks.size(); ++i) {
      EXPECT_TRUE(lines[i].starts_with("FAIL  " + kChecks[i] + " ")) << lines[i];
      EXPECT_NE(lines[i].find("not run: the settings could not be read"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(folder(), before);
  }
}

// Messages from outside may echo what was sent, in any of the forms it was
// sent in; a secret is masked wherever it shows, in each of them.
TEST_F(CheckedInstallation, NoSecretIsPrintedEvenWhereAMessageEchoesIt) {
  const std::string password(kCloudPassword);
  const auto basic = encodeBase64(cloud_.options().user + ":" + password);
  // The space at the end is not part of the password and is encoded as %20. The expected
  // "********%20" shows that the mask covers exactly the secret and leaves the text around it
  // alone.
  const auto percent = platform::percentEncode(password + " ");
  cloud_.script("Ping", korvo::testing::CloudScript::error("login refused for password " + password +
                                                           "; Authorization: Basic " + basic + "; q=" + percent));
  const auto run = check(true);
  EXPECT_EQ(run.exitCode, 1);
  const auto cloud = item(json::parse(run.output), "cloud");
  EXPECT_EQ(cloud["ok"], false);
  const auto detail = cloud["detail"].get<std::string>();
  EXPECT_NE(detail.find("login refused for password ********; Authorization: Basic ********; q=********%20"),
            std::string::npos)
      << cloud;
  // check() has already looked for the plain password in the whole output; this adds the two
  // encoded forms.
  for (const auto& form : {password, basic, platform::percentEncode(password)}) {
    EXPECT_EQ(run.output.find(form), std::string::npos) << form;
  }
}

// The service running holds its ports, and says so; the configuration
// database is read beside it, open in write-ahead-log mode.
TEST_F(CheckedInstallation, WhileTheServiceRunsItsPortsAreHeldByItAndThatHolds) {
  korvo::testing::ChildProcess service(program(), {});
  const auto log = dir_.path() / "LogDavudizevuRazidiz.log";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls the log every 20 ms for the line that says the HTTP server is up, for at most 20
  // seconds. Checking earlier could find the ports still free. The steady clock keeps the deadline
  // right if the system time changes.
  while (fileText(log).find("Servidor WebServiceDodoDodo --> True") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(fileText(log).find("Servidor WebServiceDodoDodo --> True"), std::string::npos) << fileText(log);
  // Makes sure the case is the intended one: without a -wal beside it, the database would not be
  // open in write-ahead-log mode and the rest would prove less.
  ASSERT_TRUE(fs::exists(database().string() + "-wal"));

  // Taken once the service is up, so the files it writes while starting do not count as changes.
  auto before = folder();
  const auto text = check();
  EXPECT_EQ(text.exitCode, 0) << text.output;
  const auto held = "held by this service (pid " + std::to_string(service.pid()) + ")";
  EXPECT_NE(text.output.find("OK    tcp port 127.0.0.1:" + std::to_string(tcpPort_) + " " + held), std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("OK    http port 127.0.0.1:" + std::to_string(httpPort_) + " " + held), std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("OK    database "), std::string::npos) << text.output;
  // The running service keeps its shared-memory index as it reads; the check
  // only reads it. Every other file stays as it was.
  auto after = folder();
  before.erase("raviduda.sqlite-shm");
  after.erase("raviduda.sqlite-shm");
  EXPECT_EQ(after, before);
}

// Another program on the station's HTTP port fails that line.
TEST_F(CheckedInstallation, AnotherProgramOnTheHttpPortFailsItsLine) {
  // The test process itself plays the other program, which is why the line is expected to name the
  // result of getpid(). The socket must stay open until the check has run.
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

// Runs the program directly and not through check(), since most of these calls print no report.
// Only the exit status counts, so both output streams are thrown away.
TEST_F(CheckedInstallation, OnlyCheckMayTakeJson) {
  const auto run = [&](const std::string& arguments) {
    const auto command = "'" + program().string() + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The accepted form comes first and must succeed, so the 2 of the calls below can only come from
  // their arguments and not from the installation.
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

// The configuration database as another program of the store leaves it: the
// check reads what a start would read (commits still in a -wal included),
// fails where a start would fail, and changes no byte of the folder, -shm
// included, and leaves no file behind or missing.
TEST_F(CheckedInstallation, SeesTheDatabaseAsAStartWouldAndWritesNothingInTheFolder) {
  // The program that last had the database open: none, one killed after its
  // script (as a crash leaves it), or one still running with it open.
  enum class Program { none, killed, live };
  // `leftovers` describes the state the case must reach before the check runs, and the two flags
  // say which of the database and run flag lines must be OK. The exit status is expected to be 0
  // only when both are.
  struct Case {
    const char* what;
    Program program;
    const char* script;
    std::vector<std::string> leftovers;  // beside raviduda.sqlite while it is checked
    bool databaseHolds;
    bool runFlagHolds;
  };
  // With automatic checkpoints off, the commit stays in the -wal and the main file still holds the
  // old value. A failed run flag therefore proves that the check read the log and not just the
  // main file.
  constexpr const char* kStop = "PRAGMA wal_autocheckpoint=0; UPDATE SERVICO SET EXECUTAR = 'N';";
  // The last script switches to write-ahead logging before it asks for exclusive locking. SQLite
  // makes no -shm file when exclusive mode is set before the first access in that mode, so the
  // other order would not give the leftovers listed here.
  const Case cases[] = {
      {"closed", Program::none, "", {}, true, true},
      {"a program killed after setting EXECUTAR = 'N': its commit in the -wal beside a stale -shm",
       Program::killed,
       kStop,
       {"-shm", "-wal"},
       true,
       false},
      {"a live program whose EXECUTAR = 'N' is still in the -wal", Program::live, kStop, {"-shm", "-wal"}, true, false},
      {"a live reader", Program::live, "SELECT COUNT(*) FROM SERVICO;", {"-shm", "-wal"}, true, true},
      {"a live program holding it in exclusive locking mode after setting EXECUTAR = 'N'",
       Program::live,
       "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; UPDATE SERVICO SET EXECUTAR = 'N';",
       {"-shm", "-wal"},
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // Declared inside the block so that a live program is gone when the block ends. The sql()
      // call after it needs the database free, most of all after the case with the exclusive lock.
      std::unique_ptr<korvo::testing::SqliteShell> holder;
      // The shell is a temporary and does not outlive this statement, so nobody has the database
      // open by the time the check runs.
      if (c.program == Program::killed) korvo::testing::SqliteShell(database()).run(c.script);
      if (c.program == Program::live) {
        holder = std::make_unique<korvo::testing::SqliteShell>(database());
        holder->run(c.script);
      }
      std::vector<std::string> beside;
      for (const auto& suffix : {"-journal", "-shm", "-wal"}) {
        if (fs::exists(database().string() + suffix)) beside.push_back(suffix);
      }
      // Checks the arrangement before the program: if a -wal or -shm were absent, the case would
      // quietly test something else. The expected lists must follow the order of the suffixes in
      // the loop above.
      ASSERT_EQ(beside, c.leftovers);
      const auto before = folder();
      // The short wait keeps the locked case quick, as the holder never lets go while the check
      // runs.
      const auto text = check(false, {"DAVUDIZEVURAZIDIZ_DATABASE_BUSY_TIMEOUT_MS=100"});
      EXPECT_EQ(folder(), before) << "the check changed the installation's folder";
      EXPECT_EQ(text.exitCode, c.databaseHolds && c.runFlagHolds ? 0 : 1) << text.output;
      const auto lines = linesOf(text.output);
      ASSERT_EQ(lines.size(), kChecks.size()) << text.output;
      EXPECT_TRUE(lines[2].starts_with(c.databaseHolds ? "OK    database " : "FAIL  database ")) << lines[2];
      EXPECT_TRUE(lines[3].starts_with(c.runFlagHolds ? "OK    run flag " : "FAIL  run flag ")) << lines[3];
      if (!c.databaseHolds) {
        // `holder` is set here because the only case whose database fails is one with a live
        // program. Its executable is looked up by pid, so the expected text does not depend on
        // where the shell is installed.
        const auto program = platform::processExecutable(static_cast<std::uint32_t>(holder->pid()));
        ASSERT_TRUE(program) << "the holder is gone";
        EXPECT_NE(lines[2].find(database().string() + ": database is locked by process " +
                                std::to_string(holder->pid()) + " (" + *program + ")"),
                  std::string::npos)
            << lines[2];
        for (std::size_t i = 3; i <= 4; ++i) {
          EXPECT_NE(lines[i].find("not run: the configuration database could not be read"), std::string::npos)
              << lines[i];
        }
      }
    }
    // Back to a database closed with EXECUTAR = 'S', the leftovers recovered.
    sql("UPDATE SERVICO SET EXECUTAR = 'S'");
    // The deleted -wal shows that the last connection closed cleanly, so the next case starts from
    // a database that is complete in its main file.
    ASSERT_FALSE(fs::exists(database().string() + "-wal"));
  }
}

// A settings file that sets nothing is taken as none, and says so: in the
// check's first line, and on standard error when the program reads its
// settings to act (here, an uninstall of a service that is not installed).
TEST_F(CheckedInstallation, ASettingsFileThatSetsNothingIsReportedAsTheDefaults) {
  const auto file = settingsFile().string();
  // The fixture's settings as variables, so that every other check still
  // holds; the machine's own /etc/korvo stays out of it.
  std::vector<std::string> environment{
      "DAVUDIZEVURAZIDIZ_SERVICE_MANAGER_UNIT_DIRECTORY=" + (dir_.path() / "unidades").string(),
      std::string(platform::Settings::kSystemFolderVariable) + "=" + errorScratch_.path().string()};
  const auto packaged = (errorScratch_.path() / "davudizevurazidiz.conf").string();
  for (const auto& line : linesOf(fileText(settingsFile()))) {
    const auto equals = line.find(" = ");
    environment.push_back(platform::Settings::environmentName(line.substr(0, equals)) + "=" + line.substr(equals + 3));
  }
  constexpr std::string_view kDefaults = "the built-in defaults apply, overridden by the environment";
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::string line;    // the check's settings line, after its label
    std::string notice;  // on standard error
  };
  const Case cases[] = {
      {"no file", std::nullopt, "no davudizevurazidiz.conf: " + std::string(kDefaults),
       "davudizevurazidiz: no settings file " + file + " nor " + packaged + "; " + std::string(kDefaults)},
      {"zero bytes", "", file + " is empty: " + std::string(kDefaults),
       "davudizevurazidiz: settings file " + file + " is empty; " + std::string(kDefaults)},
      {"only comments and blank lines", "# to be filled in at the store\n\n   \n",
       file + " is empty: " + std::string(kDefaults),
       "davudizevurazidiz: settings file " + file + " is empty; " + std::string(kDefaults)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(settingsFile());
    if (c.text) std::ofstream(settingsFile()) << *c.text;
    const auto text = check(false, environment);
    EXPECT_EQ(text.exitCode, 0) << text.output;
    EXPECT_TRUE(text.output.starts_with("OK    settings                 " + c.line + "; every value in range ("))
        << text.output;
    const auto uninstall = runProgram("--uninstall", environment);
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.errors;
    EXPECT_NE(uninstall.errors.find(c.notice + "\n"), std::string::npos) << uninstall.errors;
  }
}

// An ERP whose schema the statements do not fit fails the statements line at
// the check, naming the statement and the server's reason: here REC_GUID is
// text, which the branch filter's "+0" on it cannot take.
TEST_F(CheckedInstallation, AnErpSchemaTheStatementsDoNotFitFailsTheStatementsLine) {
  // Created without the schema, so that the test can build it itself with one column changed.
  erp_testing::ErpDatabase textGuid(firebird_, "guid.fdb", /*withSchema=*/false);
  {
    platform::firebird::Connection connection(textGuid.options());
    platform::firebird::Query statement(connection);
    statement.setParamCheck(false);
    int changed = 0;
    // Each statement is taken as a copy because its text may be edited before it runs.
    for (auto text : erp_testing::erpSchemaStatements()) {
      if (const auto at = text.find("REC_GUID  integer"); at != std::string::npos) {
        text.replace(at, std::string_view("REC_GUID  integer").size(), "REC_GUID  varchar(36)");
        ++changed;
      }
      statement.setSql(text);
      statement.execute();
    }
    // The search text depends on the exact spacing in the schema. If that is ever reformatted, or
    // a second column matches, the count is no longer 1 and the test stops here instead of
    // checking the wrong schema.
    ASSERT_EQ(changed, 1);
  }
  const auto& where = textGuid.connectionText();
  // Only the file name changes; the station keeps the host and port of the same server. As in
  // SetUp, the path is what follows the first colon.
  sql("UPDATE ESTACAO SET ARQ_FDB = '" + where.substr(where.find(':') + 1) + "'");
  const auto run = check(true);
  EXPECT_EQ(run.exitCode, 1);
  const auto report = json::parse(run.output);
  // The erp line itself must hold: the database is reachable, and only preparing the statements
  // fails.
  for (const auto& entry : report["checks"]) EXPECT_EQ(entry["ok"], entry["name"] != "erp statements") << entry;
  const auto line = item(report, "erp statements");
  EXPECT_EQ(line["target"], where);
  const auto detail = line["detail"].get<std::string>();
  EXPECT_TRUE(detail.starts_with("branch filter does not prepare: ")) << detail;
  EXPECT_NE(detail.find("Strings cannot be added or subtracted"), std::string::npos) << detail;
  // Every other statement prepares on it.
  for (const auto& statement : erp::everyErpStatement("F", "0")) {
    if (statement.name == "branch filter") continue;
    EXPECT_EQ(detail.find(statement.name), std::string::npos) << statement.name << ": " << detail;
  }
}

}  // namespace
}  // namespace korvo::service
