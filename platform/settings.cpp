#include "platform/settings.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>  // environ

#include "platform/file_descriptor.h"

#include "platform/error.h"

namespace korvo::platform {
namespace {

// Defaults are the values the family's programs are built with.
constexpr std::array kDefinitions{
    SettingDefinition{setting::kRemoteUser, "korvo", false, "the only user name the remote-method server accepts"},
    SettingDefinition{setting::kRemotePassword, "qelun7362=", true,
                      "the only password the remote-method server accepts"},
    SettingDefinition{setting::kErpAdminPassword, "vantiroce", true,
                      "password of the ERP database administrator (SYSDBA); also the default of ESTACAO.SENHA"},
    SettingDefinition{setting::kErpAlternativeAdminPassword, "quibe8461lorandush", true,
                      "alternative ERP administrator password, used where a station authenticates with it"},
    SettingDefinition{setting::kErpCodePage, "WIN1252", false,
                      "code page of ERP text in columns of character set NONE (WIN1252 or ISO8859_1)"},
    SettingDefinition{setting::kErpStatementTimeoutMs, "30000", false,
                      "milliseconds an ERP statement (or transaction start, commit or rollback) may run before it is "
                      "cancelled",
                      SettingKind::integer, 100, 3'600'000},
    SettingDefinition{setting::kErpConnectTimeoutMs, "5000", false,
                      "milliseconds a new ERP attachment may take to reach the server and log in before it fails",
                      SettingKind::integer, 100, 600'000},
    SettingDefinition{setting::kErpLockTimeoutMs, "10000", false,
                      "milliseconds an ERP statement waits for a row another transaction holds (whole seconds, "
                      "rounded up)",
                      SettingKind::integer, 1, 3'600'000},
    SettingDefinition{setting::kWebServiceToken, "QELUN7362=", true,
                      "access token placed in requests to the maker's web service"},
    SettingDefinition{setting::kWebServiceEndpoint, "http://servicoweb.korvo.invalid/servicoweb.asmx", false,
                      "endpoint address of the maker's SOAP web service"},
    SettingDefinition{setting::kWebServiceWsdl, "http://servicoweb.korvo.invalid/servicoweb.asmx?WSDL", false,
                      "WSDL address of the maker's SOAP web service"},
    SettingDefinition{setting::kWebServiceNamespace, "http://servicoweb.korvo.invalid", false,
                      "target namespace of the maker's SOAP web service"},
    SettingDefinition{setting::kWebServiceSendTimeoutMs, "6000000", false,
                      "milliseconds a request to the maker's web service may take to send", SettingKind::integer, 1,
                      2'147'483'647},
    SettingDefinition{setting::kWebServiceReceiveTimeoutMs, "6000000", false,
                      "milliseconds an answer of the maker's web service may take to arrive", SettingKind::integer, 1,
                      2'147'483'647},
    SettingDefinition{setting::kWebServiceConnectTimeoutMs, "6000000", false,
                      "milliseconds a connection to the maker's web service may take to open", SettingKind::integer, 1,
                      2'147'483'647},
    SettingDefinition{setting::kWebServiceMaxResponseBytes, "67108864", false,
                      "largest answer of the maker's web service accepted, in bytes", SettingKind::integer, 1024,
                      1'073'741'824},
    SettingDefinition{setting::kMigrationCloudHost, "localhost", false,
                      "host name of the cloud document server that schema step 13 writes into every station"},
    SettingDefinition{setting::kDateSeparator, "/", false, "date separator of log lines and of the korvo answer"},
    SettingDefinition{setting::kTimeSeparator, ":", false, "time separator of log lines and of the korvo answer"},
    SettingDefinition{setting::kRemoteTcpPort, "211", false, "TCP port of the remote-method server's TCP transport",
                      SettingKind::integer, 0, 65535},
    SettingDefinition{setting::kRemoteListenAddress, "0.0.0.0", false,
                      "address both remote-method transports listen on"},
    SettingDefinition{setting::kRemoteSessionTimeoutMs, "1200000", false,
                      "milliseconds without a request after which a remote session ends", SettingKind::integer, 100,
                      86'400'000},
    SettingDefinition{setting::kRemoteWebRoot, "", false,
                      "directory the HTTP service serves files from; empty: the folder www beside the executable"},
    SettingDefinition{setting::kRemoteMaxHeaderBytes, "8192", false, "largest HTTP request header accepted, in bytes",
                      SettingKind::integer, 1024, 1'048'576},
    SettingDefinition{setting::kRemoteMaxBodyBytes, "4194304", false,
                      "largest HTTP request body or TCP message accepted, in bytes", SettingKind::integer, 1024,
                      268'435'456},
    SettingDefinition{setting::kRemoteReadTimeoutMs, "30000", false,
                      "milliseconds a caller has to send a whole request once it began", SettingKind::integer, 100,
                      3'600'000},
    SettingDefinition{setting::kRemoteIdleTimeoutMs, "120000", false,
                      "milliseconds an HTTP keep-alive connection may wait for its next request", SettingKind::integer,
                      100, 3'600'000},
    SettingDefinition{setting::kRemoteFirstRequestTimeoutMs, "10000", false,
                      "milliseconds a new connection has to send its first request's header (TCP: its first message)",
                      SettingKind::integer, 100, 3'600'000},
    SettingDefinition{setting::kRemoteMaxConnections, "2048", false,
                      "open connections each remote-method transport accepts at once", SettingKind::integer, 1, 65'536},
    SettingDefinition{setting::kRemoteMaxConnectionsPerAddress, "256", false,
                      "open connections each remote-method transport accepts at once from one client address",
                      SettingKind::integer, 1, 65'536},
    SettingDefinition{setting::kRemoteMaxSessions, "10000", false,
                      "HTTP sessions kept at once; beyond it a new session ends the oldest one never sent back",
                      SettingKind::integer, 1, 1'000'000},
    SettingDefinition{setting::kRemoteStopWaitMs, "10000", false,
                      "milliseconds a server stop waits for calls in progress", SettingKind::integer, 1, 600'000},
    SettingDefinition{setting::kRemoteCallThreads, "16", false, "threads that run remote method calls",
                      SettingKind::integer, 1, 256},
    SettingDefinition{setting::kRemoteBodyBudgetBytes, "134217728", false,
                      "HTTP request bodies held in memory at once, in bytes, over all connections",
                      SettingKind::integer, 1024, 17'179'869'184},
    SettingDefinition{setting::kRemoteProbationTimeoutMs, "60000", false,
                      "milliseconds a new HTTP session lives unless the caller sends it back", SettingKind::integer,
                      100, 86'400'000},
    SettingDefinition{setting::kRemoteLoginFailures, "5", false,
                      "wrong remote credentials from one address, within remote.login_failure_window_ms, that put "
                      "the address in a penalty: its logins are refused unchecked",
                      SettingKind::integer, 1, 1000},
    SettingDefinition{setting::kRemoteLoginFailureWindowMs, "60000", false,
                      "milliseconds within which remote.login_failures wrong logins start a penalty",
                      SettingKind::integer, 100, 86'400'000},
    SettingDefinition{setting::kRemoteLoginPenaltyMs, "10000", false,
                      "milliseconds of an address's first login penalty; each repeat doubles it", SettingKind::integer,
                      100, 86'400'000},
    SettingDefinition{setting::kRemoteLoginPenaltyMaxMs, "600000", false,
                      "longest login penalty, in milliseconds; an address is forgotten this long after its last "
                      "failure or penalty",
                      SettingKind::integer, 100, 86'400'000},
    SettingDefinition{setting::kRemoteLoginSources, "16384", false, "addresses with failed logins remembered at once",
                      SettingKind::integer, 16, 1'000'000},
    SettingDefinition{setting::kRemoteTlsCertificate, "", false,
                      "PEM file of the HTTPS certificate (and its intermediates); with remote.tls_private_key it "
                      "turns the HTTP port to HTTPS; empty: plain HTTP"},
    SettingDefinition{setting::kRemoteTlsPrivateKey, "", false,
                      "PEM file of the HTTPS certificate's private key, without passphrase, not open to others"},
    SettingDefinition{setting::kDatabaseBusyTimeout, "5000", false,
                      "milliseconds a configuration-database statement waits for another program's lock",
                      SettingKind::integer, 0, 600'000},
    SettingDefinition{
        setting::kDatabaseCheckTimeout, "60000", false,
        "milliseconds the integrity check of the configuration database may take before the start is refused",
        SettingKind::integer, 100, 3'600'000},
    SettingDefinition{setting::kDatabaseFileMode, "0600", false,
                      "permissions of a configuration database this service creates (0600, 0640 or 0660); an existing "
                      "file keeps its own",
                      SettingKind::fileMode, 0600, 0660},
    SettingDefinition{setting::kLogFileMode, "0640", false,
                      "permissions of a log file this service creates (0600, 0640 or 0644); an existing file keeps "
                      "its own",
                      SettingKind::fileMode, 0600, 0644},
    SettingDefinition{
        setting::kServiceStartAbandonMs, "10000", false,
        "milliseconds a stop requested during the start waits for the start to give up before the process ends at once",
        SettingKind::integer, 100, 600'000},
    SettingDefinition{
        setting::kServiceStartCommand, "systemctl start --no-block", false,
        "command, split at blanks, that asks the service manager to start a service; the name is appended"},
    SettingDefinition{setting::kRegistryRoot, "/var/lib/davudizevurazidiz/registry", false,
                      "folder of the key store that holds the service's registry key and its Description"},
    SettingDefinition{setting::kUnitDirectory, "/etc/systemd/system", false,
                      "folder where --install writes the systemd unit file"},
    SettingDefinition{
        setting::kUnitSearchPath,
        "/etc/systemd/system:/run/systemd/system:/usr/local/lib/systemd/system:/usr/lib/systemd/system:/lib/systemd/"
        "system",
        false, "folders, separated by ':', searched for the installed unit of a service the watchdog check starts"},
    SettingDefinition{setting::kCloudTransport, "rest", false,
                      "how the cloud document server is reached: rest (DataSnap REST over HTTP) or tcp"},
    SettingDefinition{setting::kCloudTimeoutMs, "15000", false,
                      "milliseconds the cloud connect, and each cloud request with its one resend, may take",
                      SettingKind::integer, 1, 3'600'000},
    SettingDefinition{setting::kCloudMaxReplyBytes, "16777216", false,
                      "largest reply accepted from the cloud document server, in bytes", SettingKind::integer, 1024,
                      1'073'741'824},
    SettingDefinition{setting::kCloudUser, "", false, "user name sent to the cloud document server; empty: none"},
    SettingDefinition{setting::kCloudPassword, "", true, "password sent to the cloud document server"},
    SettingDefinition{setting::kCloudPoolSize, "16", false,
                      "connections kept open to each cloud server, and the most open to it at once; 0: a new "
                      "connection for every call",
                      SettingKind::integer, 0, 1024},
    SettingDefinition{setting::kCloudIdleTimeoutMs, "30000", false,
                      "milliseconds a kept cloud connection may sit unused before it is closed", SettingKind::integer,
                      100, 3'600'000},
    SettingDefinition{setting::kCloudTls, "0", false,
                      "1: every cloud connection is TLS, the server's certificate verified; 0: plain",
                      SettingKind::integer, 0, 1},
    SettingDefinition{setting::kCloudTlsCaFile, "", false,
                      "PEM file of the authorities trusted for the cloud server's certificate; empty: the system's"},
    SettingDefinition{setting::kJsonMaxDepth, "64", false,
                      "deepest nesting of arrays and objects accepted in JSON read from callers or the cloud server",
                      SettingKind::integer, 8, 1024},
    SettingDefinition{setting::kErpReceberBatchMaxEntries, "10000", false,
                      "most entries a receivable identifier batch may name", SettingKind::integer, 1, 1'000'000},
    SettingDefinition{setting::kServiceWatchdogSec, "30", false,
                      "seconds without progress after which systemd kills and restarts the service (the unit's "
                      "WatchdogSec=, written by --install); 0: no watchdog",
                      SettingKind::integer, 0, 3600},
    SettingDefinition{setting::kOperatorMetrics, "1", false,
                      "1: calls, transports and dependencies are measured and GET /metrics answers; 0: neither",
                      SettingKind::integer, 0, 1},
    SettingDefinition{setting::kOperatorOpenToNetwork, "0", false,
                      "1: GET /health and GET /metrics answer callers on other machines without credentials; 0: "
                      "only callers on this machine, or with the remote credentials",
                      SettingKind::integer, 0, 1},
};

// Finds the table row by a linear search for exactly this key, letter case included. The pointer
// leads into the constant table, so it stays valid for the whole run and nobody frees it; nullptr
// means that no such setting exists, and each caller turns that into its own error.
const SettingDefinition* findDefinition(std::string_view key) {
  auto it = std::find_if(kDefinitions.begin(), kDefinitions.end(),
                         [key](const SettingDefinition& d) { return d.key == key; });
  return it == kDefinitions.end() ? nullptr : &*it;
}

// Parses the whole of `text` as a number in `base`; nullopt for anything else.
std::optional<long long> wholeNumber(std::string_view text, int base) {
  long long result = 0;
  const auto* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, result, base);
  // from_chars stops at the first character that is no digit of the base and reports success for
  // what came before, so "30s" would pass as 30 without the check of `stop`. A number too large
  // for long long sets `error`. Blanks and a leading '+' are refused as well, while a leading '-'
  // is accepted, so callers must check the sign or the range themselves.
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return result;
}

// Writes a mode the way an operator types it, with the leading zero that std::oct leaves out: the
// number 384 becomes "0600".
std::string octal(long long value) {
  std::ostringstream text;
  text << '0' << std::oct << value;
  return text.str();
}

// Why `value` is not accepted by `definition`, or empty when it is.
std::string refusal(const SettingDefinition& definition, std::string_view value) {
  const std::string key(definition.key);
  switch (definition.kind) {
    case SettingKind::text:
      return {};
    case SettingKind::integer: {
      const auto number = wholeNumber(value, 10);
      // Both limits belong to the range: with 0 to 65535, "65535" is accepted and "65536" is not.
      // An empty value yields no number and is refused too, so an integer setting cannot be
      // cleared by leaving its value blank.
      if (number && *number >= definition.minimum && *number <= definition.maximum) return {};
      // The messages name the key and the limits but not the value, so an error that ends up in a
      // log does not repeat what was typed.
      return "setting '" + key + "' must be a whole number from " + std::to_string(definition.minimum) + " to " +
             std::to_string(definition.maximum);
    }
    case SettingKind::fileMode: {
      const auto mode = wholeNumber(value, 8);
      // The limits work as bit masks here: every bit of the minimum must be set, and no bit
      // outside the maximum may be. With 0600 and 0660, "0640" passes, while "0644" fails because
      // its last 4 lies outside 0660, and "0440" fails because the owner's write bit is missing. A
      // negative number has high bits set and fails the second test. At most four characters are
      // taken, so "00640" is refused.
      if (mode && value.size() <= 4 && (*mode & definition.minimum) == definition.minimum &&
          (*mode & ~definition.maximum) == 0) {
        return {};
      }
      return "setting '" + key + "' must be an octal file mode from " + octal(definition.minimum) + " to " +
             octal(definition.maximum);
    }
  }
  // Each case above returns, so only a kind that has no case of its own gets here, and its value
  // is accepted unchecked. A new SettingKind that has limits needs a case in this switch.
  return {};
}

// A value in double quotes keeps its blanks; an opening quote without its
// closing one is a mistake the operator should hear about.
std::string_view unquote(std::string_view value, const std::string& where) {
  // Only an opening quote starts the quoted form; without one the value is returned as it is, even
  // when it ends in a quote.
  if (value.empty() || value.front() != '"') return value;
  // The size test is for a value that is a single quote character: its first and last character
  // are the same one, which would otherwise count as a closed pair.
  if (value.size() < 2 || value.back() != '"') throw Error(where + ": unterminated quote");
  // Just the outer pair is removed and there are no escapes, so "a"b" in quotes gives a"b, and a
  // pair with nothing between gives an empty value. The result is a view into `value` and lives no
  // longer than the text behind it.
  return value.substr(1, value.size() - 2);
}

// A settings file is a few kilobytes; anything larger is not one.
constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

// Callers turn errno into text before the call, so the file work done while the message is built
// cannot change the reason. [[noreturn]] lets them go on without an else, since nothing after a
// refusal runs.
[[noreturn]] void refuseSettingsFile(const std::filesystem::path& file, const std::string& reason) {
  throw Error("Cannot read the settings file " + file.string() + ": " + reason);
}

// The whole text of the settings file, or nullopt when nothing exists at the
// path. Anything else that cannot be read as a bounded regular file stops the
// start: falling back to the defaults would reopen the service with the
// published password. The open does not block (a FIFO), and fstat, not the
// path, decides the kind, so a link switched in between changes nothing.
std::optional<std::string> readSettingsFile(const std::filesystem::path& file) {
  // lstat looks at the link itself. A link whose target is missing therefore counts as existing
  // and is refused at the open below, where stat would report it as no file and the defaults would
  // be used.
  struct stat link {};
  if (::lstat(file.c_str(), &link) != 0) {
    // Only "no such file" means that there are no settings. Another error, such as a folder that
    // may not be searched, says nothing about whether the file exists, so it stops the start.
    if (errno == ENOENT) return std::nullopt;
    refuseSettingsFile(file, std::strerror(errno));
  }
  // O_NOCTTY keeps a terminal at this path from becoming the controlling terminal, and O_CLOEXEC
  // keeps the descriptor out of the programs this process starts.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) refuseSettingsFile(file, "it is a symbolic link to nothing");
    refuseSettingsFile(file, std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) refuseSettingsFile(file, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) refuseSettingsFile(file, "it is a directory");
  if (!S_ISREG(info.st_mode)) refuseSettingsFile(file, "it is not a regular file");
  // Refuses a large file before any of it is read. A file of exactly 1048576 bytes is still
  // accepted.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsFileBytes) {
    refuseSettingsFile(file, "it is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes");
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const auto got = ::read(fd.get(), buffer, sizeof buffer);
    // A signal that arrives before any byte was read interrupts the call without harm to the file
    // position, so the read is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) refuseSettingsFile(file, std::strerror(errno));
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // A file that grows while it is read is bounded all the same.
    if (text.size() > kMaxSettingsFileBytes) {
      // The check follows each append, so `text` never holds more than the limit plus one buffer,
      // 1048576 + 8192 bytes.
      refuseSettingsFile(file, "it is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes");
    }
  }
  return text;
}

}  // namespace

// Copies the process environment, so that load() works on a plain value and can be given a made-up
// one instead. The list is read without a lock: no other thread may change the environment during
// the call.
Environment systemEnvironment() {
  Environment variables;
  // environ itself can be null, for instance after clearenv(), which then counts as an empty
  // environment.
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    // The first '=' ends the name and later ones belong to the value: "A=b=c" gives the name A and
    // the value b=c. An entry without '=' is passed over.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return variables;
}

// Gives every key of the table a value, so that the getters can fail to find only a key the table
// does not have. The defaults do not pass through refusal(), so a new row must carry a default
// that suits its own kind and limits.
Settings::Settings() {
  for (const auto& definition : kDefinitions) {
    values_.emplace(definition.key, definition.defaultValue);
  }
}

std::filesystem::path Settings::locate(const std::filesystem::path& executableFolder,
                                       const std::filesystem::path& systemFolder) {
  // A failure other than absence (a folder that may not be searched) leaves
  // the type `none`: something there, for load() to report.
  const auto somethingAt = [](const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
  };
  const auto beside = executableFolder / kFileName;
  if (somethingAt(beside)) return beside;
  const auto system = systemFolder / kFileName;
  return somethingAt(system) ? system : beside;
}

std::filesystem::path Settings::systemFolder(const Environment& environment) {
  for (const auto& [name, value] : environment) {
    if (name == kSystemFolderVariable && !value.empty()) return value;
  }
  return kSystemFolder;
}

Settings Settings::load(const std::filesystem::path& file, const Environment& environment) {
  Settings settings;
  settings.file_ = file;
  if (const auto text = readSettingsFile(file)) {
    settings.fileEmpty_ = settings.applyFileText(*text, file.string()) == 0;
    settings.fileRead_ = true;
  }
  settings.applyEnvironment(environment);
  return settings;
}

// Applies the text line by line and returns how many settings it set. `origin` only serves the
// messages, which name the place as origin:line. A bad line throws at once while the settings of
// the lines before it are already stored; load() is not affected, since its object is dropped with
// the exception.
std::size_t Settings::applyFileText(std::string_view text, const std::string& origin) {
  int lineNumber = 0;
  // Holds the line on which each key was first set, for the duplicate check; its size is also the
  // count returned at the end.
  std::map<std::string_view, int, std::less<>> keyLines;
  while (!text.empty()) {
    auto end = text.find('\n');
    // On a last line without a line break `end` is npos, and substr(0, npos) then takes all that
    // is left.
    auto line = trimAsciiBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++lineNumber;
    // '#' starts a comment only as the first character of the trimmed line. Further on it belongs
    // to the value: "key = a#b" sets a#b.
    if (line.empty() || line.front() == '#') continue;

    auto where = origin + ":" + std::to_string(lineNumber);
    // Splits at the first '=', so a value may contain or end in that character without quotes.
    auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      // The message gives the place but not the line, which may hold a password.
      throw Error(where + ": expected 'key = value'");
    }
    auto key = trimAsciiBlanks(line.substr(0, equals));
    const auto* definition = findDefinition(key);
    if (!definition) {
      throw Error(where + ": unknown setting '" + std::string(key) + "'");
    }
    // Which of two lines was meant is anyone's guess: say so rather than pick one.
    if (const auto [first, added] = keyLines.emplace(definition->key, lineNumber); !added) {
      throw Error(where + ": setting '" + std::string(key) + "' is already set on line " +
                  std::to_string(first->second));
    }
    // The outer blanks go before the quotes are looked at, and nothing is trimmed afterwards. That
    // order is what lets a quoted value begin or end with a blank.
    assign(*definition, std::string(unquote(trimAsciiBlanks(line.substr(equals + 1)), where)), where);
  }
  return keyLines.size();
}

void Settings::applyEnvironment(const Environment& environment) {
  constexpr std::string_view kPrefix = "DAVUDIZEVURAZIDIZ_";
  // Not a structured binding: clang 14 cannot capture one in the lambda below.
  for (const auto& variable : environment) {
    const auto& name = variable.first;
    if (!name.starts_with(kPrefix) || name == kSystemFolderVariable) continue;
    const auto* definition = std::find_if(kDefinitions.begin(), kDefinitions.end(),
                                          [&](const auto& d) { return environmentName(d.key) == name; });
    const auto where = "environment variable " + name;
    if (definition == kDefinitions.end()) throw Error(where + ": names no setting");
    assign(*definition, variable.second, where);
  }
}

// The one way into values_ after the constructor. The check comes before the store, so a refused
// value leaves the former one in force.
void Settings::assign(const SettingDefinition& definition, std::string value, const std::string& where) {
  const auto why = refusal(definition, value);
  // `where` is empty for a call from set(), which has no file line or variable to name.
  if (!why.empty()) throw Error(where.empty() ? why : where + ": " + why);
  values_.insert_or_assign(std::string(definition.key), std::move(value));
}

// Returns the stored string itself, not a copy. The reference must not outlive this object, and a
// later change of the same setting shows through it, so a caller that needs the old value has to
// copy it.
const std::string& Settings::text(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) throw Error("Unknown setting '" + std::string(key) + "'");
  return it->second;
}

// Works for any key, text settings included, which is why the whole text is checked again here.
// The limits are not: they were applied when the value was assigned. The result is long long
// because some limits, such as 17179869184 for kRemoteBodyBudgetBytes, do not fit in 32 bits.
long long Settings::integer(std::string_view key) const {
  const auto& value = text(key);
  long long result = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
  if (error != std::errc{} || end != value.data() + value.size() || value.empty()) {
    throw Error("Setting '" + std::string(key) + "' must be a whole number");
  }
  return result;
}

// Reads the text in base 8 whatever the setting's kind is, so it suits only file modes: "0640"
// gives 416, which is 0640, but a decimal "211" would come out as 137.
unsigned Settings::fileMode(std::string_view key) const {
  const auto mode = wholeNumber(text(key), 8);
  // The range test comes before the cast to unsigned, which would turn a negative number into a
  // huge mode. 07777 covers the permission bits and the set-user-ID, set-group-ID and sticky bits.
  if (!mode || *mode < 0 || *mode > 07777) {
    throw Error("Setting '" + std::string(key) + "' must be an octal file mode");
  }
  return static_cast<unsigned>(*mode);
}

// Changes one setting under the same checks as a line of the file; an unknown key throws and
// changes nothing.
void Settings::set(std::string_view key, std::string value) {
  const auto* definition = findDefinition(key);
  if (!definition) throw Error("Unknown setting '" + std::string(key) + "'");
  assign(*definition, std::move(value), "");
}

// The form of a value that may be shown. A secret gives the same eight asterisks whatever it
// holds, so neither its length nor whether it is empty can be told.
std::string Settings::printable(std::string_view key) const {
  const auto* definition = findDefinition(key);
  if (!definition) throw Error("Unknown setting '" + std::string(key) + "'");
  return definition->secret ? std::string("********") : text(key);
}

// applyEnvironment() depends on this mapping. Two keys that differ only in '.' against '_' would
// share one variable, and the search there would find just the first of them.
std::string Settings::environmentName(std::string_view key) {
  std::string name = "DAVUDIZEVURAZIDIZ_";
  for (char c : key) {
    name += c == '.' ? '_' : asciiUpper(c);
  }
  return name;
}

// A view of the constant table in its own order; it stays valid for the whole run.
std::span<const SettingDefinition> Settings::definitions() { return kDefinitions; }

std::string Settings::commentedTemplate() {
  std::string text =
      "# Settings of davudizevurazidiz, the credit-query integration service.\n"
      "#\n"
      "# Every setting is below at its built-in default, commented out: take away the\n"
      "# \"# \" in front of a key to set it. An environment variable wins over this file\n"
      "# (DAVUDIZEVURAZIDIZ_ and the key in upper case, dots as underscores). This file\n"
      "# holds passwords: only root may read it (mode 0600). `davudizevurazidiz --check`\n"
      "# names the file it read and checks every value.\n";
  for (const auto& definition : kDefinitions) {
    text += "\n# " + std::string(definition.meaning);
    if (definition.kind == SettingKind::integer) {
      text += " (" + std::to_string(definition.minimum) + " to " + std::to_string(definition.maximum) + ")";
    }
    text += "\n# " + std::string(definition.key) + " =";
    if (definition.secret) {
      text += "\n";
      continue;
    }
    const std::string value(definition.defaultValue);
    const bool quoted = value != trimAsciiBlanks(value) || value.starts_with('"');
    text += value.empty() ? "\n" : " " + (quoted ? "\"" + value + "\"" : value) + "\n";
  }
  return text;
}

}  // namespace korvo::platform
