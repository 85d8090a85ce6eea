#include "service/self_check.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/datasnap/web_root.h"
#include "platform/error.h"
#include "platform/secret_mask.h"
#include "service/installation_checks.h"

namespace korvo::service {
namespace {

// The checks in the order they run, which is the order of the report.
enum class Check : std::size_t {
  settings,
  descriptors,
  database,
  runFlag,
  stations,
  erp,
  erpStatements,
  cloud,
  tcpPort,
  httpPort,
  https,
  webRoot,
  // Has to stay last: everyCheckAtItsPlace derives the number of checks from it, here 12 + 1 = 13.
  exposure,
};

struct CheckName {
  Check check;
  std::string_view name;  // as the report shows it
};

constexpr std::array kCheckNames{
    CheckName{Check::settings, "settings"},
    CheckName{Check::descriptors, "descriptors"},
    CheckName{Check::database, "database"},
    CheckName{Check::runFlag, "run flag"},
    CheckName{Check::stations, "stations"},
    CheckName{Check::erp, "erp"},
    CheckName{Check::erpStatements, "erp statements"},
    CheckName{Check::cloud, "cloud"},
    CheckName{Check::tcpPort, "tcp port"},
    CheckName{Check::httpPort, "http port"},
    CheckName{Check::https, "https"},
    CheckName{Check::webRoot, "web root"},
    CheckName{Check::exposure, "exposure"},
};

// The table is looked up by position: every check, each at its own place.
constexpr bool everyCheckAtItsPlace() {
  // The loop catches swapped or misplaced entries; the size comparison after it catches entries
  // missing from the end, which the loop alone would accept.
  for (std::size_t i = 0; i < kCheckNames.size(); ++i) {
    if (kCheckNames[i].check != static_cast<Check>(i)) return false;
  }
  return kCheckNames.size() == static_cast<std::size_t>(Check::exposure) + 1;
}
static_assert(everyCheckAtItsPlace());

std::string nameOf(Check check) { return std::string(kCheckNames[static_cast<std::size_t>(check)].name); }

// Calls run before returning, so callers' lambdas can capture locals by reference and fill in
// variables that later checks use. An exception not derived from std::exception passes through to
// the caller.
template <typename Run>
CheckResult measure(Check check, std::string target, Run run) {
  CheckResult result;
  result.name = nameOf(check);
  result.target = std::move(target);
  const auto start = std::chrono::steady_clock::now();
  try {
    Finding finding = run();
    result.ok = finding.ok;
    result.detail = std::move(finding.detail);
    result.warning = finding.warning;
  } catch (const std::exception& error) {
    // ok and warning keep their initial values here, because run threw before a finding could be
    // copied.
    result.detail = std::string(errorMessage(error));
  }
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return result;
}

void notRun(std::vector<CheckResult>& results, Check check, const std::string& why, std::string target = {}) {
  results.push_back({nameOf(check), std::move(target), false, "not run: " + why, {}});
}

void notRun(std::vector<CheckResult>& results, std::initializer_list<Check> checks, const std::string& why) {
  for (const auto check : checks) notRun(results, check, why);
}

// Every check that comes after `last`, as when nothing past it can run.
void notRunAfter(std::vector<CheckResult>& results, Check last, const std::string& why) {
  // Relies on the enumerators' order: with last = settings, the other 12 checks are each reported
  // once.
  for (const auto& entry : kCheckNames) {
    if (entry.check > last) notRun(results, entry.check, why);
  }
}

std::string endpoint(const std::string& host, long long port) {
  // A colon in the host marks an IPv6 address, which needs brackets to keep its own colons apart
  // from the port's: "::1" and 8080 give "[::1]:8080".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// A station's port keeps its low 16 bits, as the service's start reads it.
std::uint16_t httpPort(const core::TModelEstacao& station) {
  // For example, 65616 becomes 80 (65616 - 65536).
  return static_cast<std::uint16_t>(station.FPortaWebServiceDodoDodo);
}

// The station's ERP database, then whether its schema fits the statements;
// the second needs the first to reach it.
void checkStationErp(std::vector<CheckResult>& results, const platform::Settings& settings,
                     const core::TModelEstacao& station) {
  const auto target = station.getConexao();
  results.push_back(measure(Check::erp, target, [&] { return checkErp(settings, station); }));
  // back() is the ERP result just pushed, so nothing may be added to results between that push and
  // this test.
  if (!results.back().ok) {
    notRun(results, Check::erpStatements, "the ERP database could not be reached", target);
    return;
  }
  results.push_back(measure(Check::erpStatements, target, [&] { return checkErpStatements(settings, station); }));
}

}  // namespace

void maskSecrets(std::vector<CheckResult>& results, const platform::Settings& settings) {
  const platform::SecretMask mask(settings);
  for (auto& result : results) {
    result.target = mask.apply(result.target);
    result.detail = mask.apply(result.detail);
  }
}

std::vector<CheckResult> runSelfCheck(const std::filesystem::path& directory,
                                      const platform::Environment& environment) {
  std::vector<CheckResult> results;
  std::optional<platform::Settings> settings;
  results.push_back(measure(Check::settings, "", [&] {
    settings = loadSettings(directory, environment);
    return describeSettings(*settings);
  }));
  if (!settings) {
    notRunAfter(results, Check::settings, "the settings could not be read");
    return results;
  }
  results.push_back(measure(Check::descriptors, "", [&] { return checkDescriptors(*settings); }));

  std::optional<std::vector<core::TModelEstacao>> stations;
  {
    std::unique_ptr<platform::SqliteDatabase> database;
    results.push_back(measure(Check::database, "", [&] {
      database = openConfiguration(directory, *settings);
      return checkSchemaVersion(*database);
    }));
    if (database) {
      results.push_back(measure(Check::runFlag, "", [&] { return checkRunFlag(*database); }));
      results.push_back(measure(Check::stations, "", [&] {
        stations = servingStations(*database);
        return describeStations(*stations);
      }));
    } else {
      notRun(results, {Check::runFlag, Check::stations}, "the configuration database could not be read");
    }
  }
  if (stations) {
    for (const auto& station : *stations) checkStationErp(results, *settings, station);
    for (const auto& station : *stations) {
      results.push_back(measure(Check::cloud, endpoint(station.FDatasnapServidor, station.FDatasnapPorta),
                                [&] { return checkCloud(*settings, station, std::chrono::system_clock::now()); }));
    }
  } else {
    notRun(results, {Check::erp, Check::erpStatements, Check::cloud}, "the serving stations could not be read");
  }

  const auto& address = settings->text(platform::setting::kRemoteListenAddress);
  const auto tcpPort = settings->integer(platform::setting::kRemoteTcpPort);
  results.push_back(measure(Check::tcpPort, endpoint(address, tcpPort),
                            [&] { return checkPort(address, static_cast<std::uint16_t>(tcpPort)); }));
  if (stations) {
    for (const auto& station : *stations) {
      results.push_back(measure(Check::httpPort, endpoint(address, httpPort(station)),
                                [&] { return checkPort(address, httpPort(station)); }));
    }
  } else {
    notRun(results, Check::httpPort, "the serving stations could not be read");
  }

  results.push_back(measure(Check::https, settings->text(platform::setting::kRemoteTlsCertificate),
                            [&] { return checkHttps(*settings, std::chrono::system_clock::now()); }));
  results.push_back(
      measure(Check::webRoot, "", [&] { return checkWebRoot(platform::datasnap::webRootFrom(*settings)); }));
  results.push_back(measure(Check::exposure, "", [&] { return checkExposure(directory, *settings); }));
  maskSecrets(results, *settings);
  return results;
}

}  // namespace korvo::service
