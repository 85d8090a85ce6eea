#include "service/self_check.h"

#include <chrono>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/datasnap/web_root.h"
#include "platform/error.h"
#include "service/installation_checks.h"

namespace korvo::service {
namespace {

template <typename Check>
CheckResult measure(std::string name, std::string target, Check check) {
  CheckResult result;
  result.name = std::move(name);
  result.target = std::move(target);
  const auto start = std::chrono::steady_clock::now();
  try {
    Finding finding = check();
    result.ok = finding.ok;
    result.detail = std::move(finding.detail);
  } catch (const std::exception& error) {
    result.detail = std::string(errorMessage(error));
  }
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return result;
}

void notRun(std::vector<CheckResult>& results, std::initializer_list<std::string_view> names, const std::string& why) {
  for (const auto name : names) results.push_back({std::string(name), "", false, "not run: " + why, {}});
}

std::string endpoint(const std::string& host, long long port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// A station's port keeps its low 16 bits, as the service's start reads it.
std::uint16_t httpPort(const core::TModelEstacao& station) {
  return static_cast<std::uint16_t>(station.FPortaWebServiceDodoDodo);
}

// The station's ERP database, then whether its schema fits the statements;
// the second needs the first to reach it.
void checkStationErp(std::vector<CheckResult>& results, const platform::Settings& settings,
                     const core::TModelEstacao& station) {
  const auto target = station.getConexao();
  results.push_back(measure("erp", target, [&] { return checkErp(settings, station); }));
  if (!results.back().ok) {
    results.push_back({"erp statements", target, false, "not run: the ERP database could not be reached", {}});
    return;
  }
  results.push_back(measure("erp statements", target, [&] { return checkErpStatements(settings, station); }));
}

void replaceAll(std::string& text, const std::string& secret) {
  constexpr std::string_view kMask = "********";
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size())) {
    text.replace(at, secret.size(), kMask);
  }
}

}  // namespace

void maskSecrets(std::vector<CheckResult>& results, const platform::Settings& settings) {
  for (const auto& definition : platform::Settings::definitions()) {
    const auto& secret = settings.text(definition.key);
    if (!definition.secret || secret.empty()) continue;
    for (auto& result : results) {
      replaceAll(result.target, secret);
      replaceAll(result.detail, secret);
    }
  }
}

std::vector<CheckResult> runSelfCheck(const std::filesystem::path& directory,
                                      const platform::Environment& environment) {
  std::vector<CheckResult> results;
  std::optional<platform::Settings> settings;
  results.push_back(measure("settings", "", [&] {
    settings = loadSettings(directory, environment);
    return describeSettings(*settings);
  }));
  if (!settings) {
    notRun(results,
           {"descriptors", "database", "run flag", "stations", "erp", "erp statements", "cloud", "tcp port",
            "http port", "web root"},
           "the settings could not be read");
    return results;
  }
  results.push_back(measure("descriptors", "", [&] { return checkDescriptors(*settings); }));

  std::optional<std::vector<core::TModelEstacao>> stations;
  {
    std::unique_ptr<platform::SqliteDatabase> database;
    results.push_back(measure("database", "", [&] {
      database = openConfiguration(directory, *settings);
      return checkSchemaVersion(*database);
    }));
    if (database) {
      results.push_back(measure("run flag", "", [&] { return checkRunFlag(*database); }));
      results.push_back(measure("stations", "", [&] {
        stations = servingStations(*database);
        return describeStations(*stations);
      }));
    } else {
      notRun(results, {"run flag", "stations"}, "the configuration database could not be read");
    }
  }
  if (stations) {
    for (const auto& station : *stations) checkStationErp(results, *settings, station);
    for (const auto& station : *stations) {
      results.push_back(measure("cloud", endpoint(station.FDatasnapServidor, station.FDatasnapPorta),
                                [&] { return checkCloud(*settings, station); }));
    }
  } else {
    notRun(results, {"erp", "erp statements", "cloud"}, "the serving stations could not be read");
  }

  const auto& address = settings->text(platform::setting::kRemoteListenAddress);
  const auto tcpPort = settings->integer(platform::setting::kRemoteTcpPort);
  results.push_back(measure("tcp port", endpoint(address, tcpPort),
                            [&] { return checkPort(address, static_cast<std::uint16_t>(tcpPort)); }));
  if (stations) {
    for (const auto& station : *stations) {
      results.push_back(measure("http port", endpoint(address, httpPort(station)),
                                [&] { return checkPort(address, httpPort(station)); }));
    }
  } else {
    notRun(results, {"http port"}, "the serving stations could not be read");
  }

  results.push_back(measure("web root", "", [&] { return checkWebRoot(platform::datasnap::webRootFrom(*settings)); }));
  maskSecrets(results, *settings);
  return results;
}

}  // namespace korvo::service
