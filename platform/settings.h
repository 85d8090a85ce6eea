#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvo::platform {

// What a setting's value must look like. Every value is checked when the
// settings are loaded, so a bad one stops the start instead of surfacing later.
enum class SettingKind {
  text,      // any text
  integer,   // a decimal whole number from minimum to maximum
  fileMode,  // an octal permission mode within the bits of maximum that keeps
             // the bits of minimum (e.g. 0600 to 0660)
};

// One configurable value: its key in the settings file, its default, whether
// it is a secret (secrets are never written to the log or any output), what
// it means, and what values it accepts. A plain four-member entry is text.
struct SettingDefinition {
  std::string_view key;
  std::string_view defaultValue;
  bool secret;
  std::string_view meaning;
  SettingKind kind = SettingKind::text;
  long long minimum = 0;
  long long maximum = 0;
};

// The keys of every setting the service reads. The table of defaults lives in
// settings.cpp; docs/settings.md documents each one.
namespace setting {
inline constexpr std::string_view kRemoteUser = "remote.user";
inline constexpr std::string_view kRemotePassword = "remote.password";
inline constexpr std::string_view kErpAdminPassword = "erp.admin_password";
inline constexpr std::string_view kErpAlternativeAdminPassword = "erp.alternative_admin_password";
inline constexpr std::string_view kErpCodePage = "erp.code_page";
inline constexpr std::string_view kErpStatementTimeoutMs = "erp.statement_timeout_ms";
inline constexpr std::string_view kErpConnectTimeoutMs = "erp.connect_timeout_ms";
inline constexpr std::string_view kErpLockTimeoutMs = "erp.lock_timeout_ms";
inline constexpr std::string_view kWebServiceToken = "webservice.token";
inline constexpr std::string_view kWebServiceEndpoint = "webservice.endpoint";
inline constexpr std::string_view kWebServiceWsdl = "webservice.wsdl";
inline constexpr std::string_view kWebServiceNamespace = "webservice.namespace";
inline constexpr std::string_view kWebServiceSendTimeoutMs = "webservice.send_timeout_ms";
inline constexpr std::string_view kWebServiceReceiveTimeoutMs = "webservice.receive_timeout_ms";
inline constexpr std::string_view kWebServiceConnectTimeoutMs = "webservice.connect_timeout_ms";
inline constexpr std::string_view kWebServiceMaxResponseBytes = "webservice.max_response_bytes";
inline constexpr std::string_view kMigrationCloudHost = "migration.cloud_host";
inline constexpr std::string_view kDateSeparator = "regional.date_separator";
inline constexpr std::string_view kTimeSeparator = "regional.time_separator";
// Remote-method server (platform/datasnap).
inline constexpr std::string_view kRemoteTcpPort = "remote.tcp_port";
inline constexpr std::string_view kRemoteListenAddress = "remote.listen_address";
inline constexpr std::string_view kRemoteSessionTimeoutMs = "remote.session_timeout_ms";
inline constexpr std::string_view kRemoteWebRoot = "remote.web_root";
inline constexpr std::string_view kRemoteMaxHeaderBytes = "remote.max_header_bytes";
inline constexpr std::string_view kRemoteMaxBodyBytes = "remote.max_body_bytes";
inline constexpr std::string_view kRemoteReadTimeoutMs = "remote.read_timeout_ms";
inline constexpr std::string_view kRemoteIdleTimeoutMs = "remote.idle_timeout_ms";
inline constexpr std::string_view kRemoteFirstRequestTimeoutMs = "remote.first_request_timeout_ms";
inline constexpr std::string_view kRemoteMaxConnections = "remote.max_connections";
inline constexpr std::string_view kRemoteMaxConnectionsPerAddress = "remote.max_connections_per_address";
inline constexpr std::string_view kRemoteMaxSessions = "remote.max_sessions";
inline constexpr std::string_view kRemoteStopWaitMs = "remote.stop_wait_ms";
inline constexpr std::string_view kRemoteCallThreads = "remote.call_threads";
inline constexpr std::string_view kRemoteBodyBudgetBytes = "remote.body_budget_bytes";
inline constexpr std::string_view kRemoteProbationTimeoutMs = "remote.probation_timeout_ms";
inline constexpr std::string_view kRemoteLoginFailures = "remote.login_failures";
inline constexpr std::string_view kRemoteLoginFailureWindowMs = "remote.login_failure_window_ms";
inline constexpr std::string_view kRemoteLoginPenaltyMs = "remote.login_penalty_ms";
inline constexpr std::string_view kRemoteLoginPenaltyMaxMs = "remote.login_penalty_max_ms";
inline constexpr std::string_view kRemoteLoginSources = "remote.login_sources";
inline constexpr std::string_view kRemoteTlsCertificate = "remote.tls_certificate";
inline constexpr std::string_view kRemoteTlsPrivateKey = "remote.tls_private_key";
inline constexpr std::string_view kDatabaseBusyTimeout = "database.busy_timeout_ms";
inline constexpr std::string_view kDatabaseCheckTimeout = "database.check_timeout_ms";
inline constexpr std::string_view kDatabaseFileMode = "database.file_mode";
inline constexpr std::string_view kLogFileMode = "log.file_mode";
inline constexpr std::string_view kServiceStartAbandonMs = "service.start_abandon_ms";
inline constexpr std::string_view kServiceStartCommand = "service_manager.start_command";
inline constexpr std::string_view kRegistryRoot = "registry.root";
inline constexpr std::string_view kUnitDirectory = "service_manager.unit_directory";
inline constexpr std::string_view kUnitSearchPath = "service_manager.unit_search_path";
// Cloud document client (cloud/conexao_datasnap.h).
inline constexpr std::string_view kCloudTransport = "cloud.transport";
inline constexpr std::string_view kCloudTimeoutMs = "cloud.timeout_ms";
inline constexpr std::string_view kCloudMaxReplyBytes = "cloud.max_reply_bytes";
inline constexpr std::string_view kCloudUser = "cloud.user";
inline constexpr std::string_view kCloudPassword = "cloud.password";
inline constexpr std::string_view kCloudPoolSize = "cloud.pool_size";
inline constexpr std::string_view kCloudIdleTimeoutMs = "cloud.idle_timeout_ms";
inline constexpr std::string_view kCloudTls = "cloud.tls";
inline constexpr std::string_view kCloudTlsCaFile = "cloud.tls_ca_file";
// JSON read from outside (platform/json_depth.h) and the receivable batches.
inline constexpr std::string_view kJsonMaxDepth = "json.max_depth";
inline constexpr std::string_view kErpReceberBatchMaxEntries = "erp.receber_batch_max_entries";
// What the operator sees: the watchdog, /metrics and /health.
inline constexpr std::string_view kServiceWatchdogSec = "service_manager.watchdog_sec";
inline constexpr std::string_view kOperatorMetrics = "operator.metrics";
inline constexpr std::string_view kOperatorOpenToNetwork = "operator.open_to_network";
}  // namespace setting

// The variables of a process environment by name; the settings read all of
// them, so that a misspelled variable of ours is refused, not ignored.
using Environment = std::map<std::string, std::string, std::less<>>;
// The environment this process was started with.
Environment systemEnvironment();

// The service's settings: built-in defaults, overridden by a `key = value`
// settings file beside the executable, overridden in turn by environment
// variables (DAVUDIZEVURAZIDIZ_ followed by the key in upper case with dots
// as underscores, e.g. DAVUDIZEVURAZIDIZ_REMOTE_PASSWORD).
//
// File syntax: one `key = value` per line; blank lines and lines starting with
// '#' are ignored; blanks around key and value are dropped; a value in double
// quotes keeps its blanks. An unknown key, a key set twice, a line without
// '=', an opening quote without its closing one or a value its setting does
// not accept (see SettingKind) is an error naming the file, the line and the
// key, so a typo never silently falls back to a default. In the
// environment, a DAVUDIZEVURAZIDIZ_ variable that names no setting, or a
// value not accepted, is an error naming the variable.
//
// A Settings object is a plain value, safe to read from many threads.
class Settings {
 public:
  // Defaults only.
  Settings();

  // Defaults, then `file` if it exists, then the environment. Only a path at
  // which nothing exists means the defaults: anything there that cannot be
  // read as a regular file of at most 1 MiB (a directory, a dangling link, a
  // FIFO, a device, no permission) throws korvo::Error naming the path and
  // the reason, and so does a malformed file or environment.
  static Settings load(const std::filesystem::path& file, const Environment& environment = systemEnvironment());

  // Whether load() found and read a settings file.
  bool fileRead() const { return fileRead_; }
  // Whether the file read sets nothing: no bytes, or only blank and comment
  // lines. Like a missing one, it leaves the defaults.
  bool fileEmpty() const { return fileEmpty_; }

  // The settings file's name, beside the executable or in kSystemFolder.
  static constexpr std::string_view kFileName = "davudizevurazidiz.conf";
  // Where the Debian package puts the settings file.
  static constexpr std::string_view kSystemFolder = "/etc/korvo";

  // The settings file of the program in `executableFolder`: the one beside
  // it when anything is at that path (an installation from source keeps it
  // there, and it stays in force), else the one in `systemFolder` when
  // anything is there, else the one beside it, which does not exist (the
  // defaults apply). Something that is not a readable file counts as being
  // there, so that load() reports it instead of passing it over.
  static std::filesystem::path locate(const std::filesystem::path& executableFolder,
                                      const std::filesystem::path& systemFolder = kSystemFolder);
  // The system folder: kSystemFolder, or the folder that the environment
  // variable kSystemFolderVariable names (for tests, and a machine laid out
  // otherwise).
  static std::filesystem::path systemFolder(const Environment& environment);
  static constexpr std::string_view kSystemFolderVariable = "DAVUDIZEVURAZIDIZ_SETTINGS_FOLDER";

  // The file load() was given, read or not.
  const std::filesystem::path& file() const { return file_; }

  // The value of a known key; throws korvo::Error for an unknown key.
  const std::string& text(std::string_view key) const;
  // The value as a decimal integer; throws korvo::Error naming the key (never
  // the value, which might be a secret) when it is not one.
  long long integer(std::string_view key) const;

  // A file-mode setting's permission bits.
  unsigned fileMode(std::string_view key) const;

  // Replaces a value; for tests and for values decided at run time. Throws
  // korvo::Error for a value the setting does not accept.
  void set(std::string_view key, std::string value);

  // The value fit for output: secrets are masked.
  std::string printable(std::string_view key) const;

  static std::string environmentName(std::string_view key);
  static std::span<const SettingDefinition> definitions();

  // A settings file that sets nothing: every key commented out at its
  // default, under a line on what it does and what it accepts; a secret's
  // line carries no value, for the technician to set one. The file the
  // Debian package installs.
  static std::string commentedTemplate();

 private:
  // Answers how many settings the text sets.
  std::size_t applyFileText(std::string_view text, const std::string& origin);
  void applyEnvironment(const Environment& environment);
  // Stores `value` after checking it; `where` starts the error message.
  void assign(const SettingDefinition& definition, std::string value, const std::string& where);

  std::map<std::string, std::string, std::less<>> values_;
  std::filesystem::path file_;
  bool fileRead_ = false;
  bool fileEmpty_ = false;
};

}  // namespace korvo::platform
