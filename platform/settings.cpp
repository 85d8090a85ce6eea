#include "platform/settings.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/error.h"

namespace korvo::platform {
namespace {

// Defaults are the values the family's programs are built with.
constexpr std::array kDefinitions{
    SettingDefinition{setting::kRemoteUser, "korvo", false,
                      "the only user name the remote-method server accepts"},
    SettingDefinition{setting::kRemotePassword, "qelun7362=", true,
                      "the only password the remote-method server accepts"},
    SettingDefinition{setting::kErpAdminPassword, "vantiroce", true,
                      "password of the ERP database administrator (SYSDBA); also the default of ESTACAO.SENHA"},
    SettingDefinition{setting::kErpAlternativeAdminPassword, "quibe8461lorandush", true,
                      "alternative ERP administrator password, used where a station authenticates with it"},
    SettingDefinition{setting::kErpCodePage, "WIN1252", false,
                      "code page of ERP text in columns of character set NONE (WIN1252 or ISO8859_1)"},
    SettingDefinition{setting::kWebServiceToken, "QELUN7362=", true,
                      "access token placed in requests to the maker's web service"},
    SettingDefinition{setting::kWebServiceEndpoint, "http://servicoweb.korvo.invalid/servicoweb.asmx", false,
                      "endpoint address of the maker's SOAP web service"},
    SettingDefinition{setting::kWebServiceWsdl, "http://servicoweb.korvo.invalid/servicoweb.asmx?WSDL", false,
                      "WSDL address of the maker's SOAP web service"},
    SettingDefinition{setting::kWebServiceNamespace, "http://servicoweb.korvo.invalid", false,
                      "target namespace of the maker's SOAP web service"},
    SettingDefinition{setting::kMigrationCloudHost, "localhost", false,
                      "host name of the cloud document server that schema step 13 writes into every station"},
    SettingDefinition{setting::kDateSeparator, "/", false,
                      "date separator of log lines and of the korvo answer"},
    SettingDefinition{setting::kTimeSeparator, ":", false,
                      "time separator of log lines and of the korvo answer"},
    SettingDefinition{setting::kRemoteTcpPort, "211", false,
                      "TCP port of the remote-method server's TCP transport"},
    SettingDefinition{setting::kRemoteListenAddress, "0.0.0.0", false,
                      "address both remote-method transports listen on"},
    SettingDefinition{setting::kRemoteSessionTimeoutMs, "1200000", false,
                      "milliseconds without a request after which a remote session ends"},
    SettingDefinition{setting::kRemoteWebRoot, "", false,
                      "directory the HTTP service serves files from; empty: the process's current directory"},
    SettingDefinition{setting::kRemoteMaxHeaderBytes, "8192", false,
                      "largest HTTP request header accepted, in bytes"},
    SettingDefinition{setting::kRemoteMaxBodyBytes, "4194304", false,
                      "largest HTTP request body or TCP message accepted, in bytes"},
    SettingDefinition{setting::kRemoteReadTimeoutMs, "30000", false,
                      "milliseconds a caller has to send a whole request once it began"},
    SettingDefinition{setting::kRemoteIdleTimeoutMs, "120000", false,
                      "milliseconds an HTTP keep-alive connection may wait for its next request"},
    SettingDefinition{setting::kRemoteMaxConnections, "2048", false,
                      "open connections each remote-method transport accepts at once"},
    SettingDefinition{setting::kRemoteMaxSessions, "10000", false,
                      "HTTP sessions kept at once; beyond it the least recently used ends"},
    SettingDefinition{setting::kRemoteStopWaitMs, "10000", false,
                      "milliseconds a server stop waits for calls in progress"},
    SettingDefinition{setting::kRemoteCallThreads, "16", false,
                      "threads that run remote method calls"},
    SettingDefinition{setting::kDatabaseBusyTimeout, "5000", false,
                      "milliseconds a configuration-database statement waits for another program's lock"},
    SettingDefinition{setting::kServiceStartCommand, "systemctl start --no-block", false,
                      "command, split at blanks, that asks the service manager to start a service; the name is appended"},
    SettingDefinition{setting::kRegistryRoot, "/var/lib/davudizevurazidiz/registry", false,
                      "folder of the key store that holds the service's registry key and its Description"},
    SettingDefinition{setting::kUnitDirectory, "/etc/systemd/system", false,
                      "folder where --install writes the systemd unit file"},
    SettingDefinition{setting::kCloudTransport, "rest", false,
                      "how the cloud document server is reached: rest (DataSnap REST over HTTP) or tcp"},
    SettingDefinition{setting::kCloudTimeoutMs, "15000", false,
                      "milliseconds the cloud connect, and each cloud request, may take"},
    SettingDefinition{setting::kCloudMaxReplyBytes, "16777216", false,
                      "largest reply accepted from the cloud document server, in bytes"},
    SettingDefinition{setting::kCloudUser, "", false, "user name sent to the cloud document server; empty: none"},
    SettingDefinition{setting::kCloudPassword, "", true, "password sent to the cloud document server"},
};

const SettingDefinition* findDefinition(std::string_view key) {
  auto it = std::find_if(kDefinitions.begin(), kDefinitions.end(),
                         [key](const SettingDefinition& d) { return d.key == key; });
  return it == kDefinitions.end() ? nullptr : &*it;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::optional<std::string> systemEnvironment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

Settings::Settings() {
  for (const auto& definition : kDefinitions) {
    values_.emplace(definition.key, definition.defaultValue);
  }
}

Settings Settings::load(const std::filesystem::path& file, const EnvironmentLookup& environment) {
  Settings settings;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw Error("Cannot read the settings file " + file.string());
    std::ostringstream text;
    text << stream.rdbuf();
    if (stream.bad()) throw Error("Cannot read the settings file " + file.string());
    settings.applyFileText(text.str(), file.string());
  }
  settings.applyEnvironment(environment);
  return settings;
}

void Settings::applyFileText(std::string_view text, const std::string& origin) {
  int lineNumber = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    auto where = origin + ":" + std::to_string(lineNumber);
    auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      throw Error(where + ": expected 'key = value'");
    }
    auto key = trim(line.substr(0, equals));
    if (!findDefinition(key)) {
      throw Error(where + ": unknown setting '" + std::string(key) + "'");
    }
    values_.insert_or_assign(std::string(key), std::string(unquote(trim(line.substr(equals + 1)))));
  }
}

void Settings::applyEnvironment(const EnvironmentLookup& environment) {
  for (const auto& definition : kDefinitions) {
    if (auto value = environment(environmentName(definition.key))) {
      values_.insert_or_assign(std::string(definition.key), std::move(*value));
    }
  }
}

const std::string& Settings::text(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) throw Error("Unknown setting '" + std::string(key) + "'");
  return it->second;
}

long long Settings::integer(std::string_view key) const {
  const auto& value = text(key);
  long long result = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
  if (error != std::errc{} || end != value.data() + value.size() || value.empty()) {
    throw Error("Setting '" + std::string(key) + "' must be a whole number");
  }
  return result;
}

void Settings::set(std::string_view key, std::string value) {
  if (!findDefinition(key)) throw Error("Unknown setting '" + std::string(key) + "'");
  values_.insert_or_assign(std::string(key), std::move(value));
}

std::string Settings::printable(std::string_view key) const {
  const auto* definition = findDefinition(key);
  if (!definition) throw Error("Unknown setting '" + std::string(key) + "'");
  return definition->secret ? std::string("********") : text(key);
}

std::string Settings::environmentName(std::string_view key) {
  std::string name = "DAVUDIZEVURAZIDIZ_";
  for (char c : key) {
    name += c == '.' ? '_' : asciiUpper(c);
  }
  return name;
}

std::span<const SettingDefinition> Settings::definitions() { return kDefinitions; }

}  // namespace korvo::platform
