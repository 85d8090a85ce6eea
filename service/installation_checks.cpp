#include "service/installation_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <system_error>

#include "cloud/conexao_datasnap.h"
#include "cloud/server_methods_client.h"
#include "core/dao_estacao.h"
#include "core/dao_servico.h"
#include "core/dao_versao_sistema.h"
#include "core/data_modulo.h"
#include "core/estacao_servidora.h"
#include "erp/erp_sql.h"
#include "platform/descriptor_limit.h"
#include "platform/error.h"
#include "platform/executable_path.h"
#include "platform/firebird/connection.h"
#include "platform/firebird/query.h"
#include "platform/firebird/statement_watch.h"
#include "platform/process_list.h"
#include "platform/sqlite_query.h"
#include "platform/tcp_port.h"
#include "platform/tls/server_tls.h"
#include "servermethods/cloud_station.h"
#include "service/descriptor_budget.h"
#include "util/enum_sistema.h"

namespace korvo::service {
namespace {

// Writes the mode with a leading zero, as permissions are usually given: the value 493 becomes
// "0755".
std::string octal(unsigned mode) {
  std::ostringstream text;
  text << '0' << std::oct << mode;
  return text.str();
}

// Who listens on `port`, when it can be told: this program in another process
// (the service running) holds it; any other program does not. Only the
// processes whose open files this user may read can be told apart.
std::optional<Finding> holderOf(std::uint16_t port) {
  const auto sockets = platform::listeningSockets(port);
  // No listening socket found means there is no holder to name, and checkPort falls back on the
  // system's own refusal.
  if (sockets.empty()) return std::nullopt;
  const auto self = platform::currentProcessId();
  const auto program = platform::executablePath().string();
  for (const auto& process : platform::listProcesses()) {
    // Only a definite true counts. Processes that cannot be judged are passed over, and if no
    // holder turns up among the rest, the answer after the loop says so.
    if (process.id == self || platform::holdsSocket(process.id, sockets) != true) continue;
    const auto pid = std::to_string(process.id);
    // The executable's path decides, not the process name, so a copy of the program run from
    // another folder counts as another program.
    if (process.executable == program) return Finding{true, "held by this service (pid " + pid + ")"};
    return Finding{false, "in use by another program (pid " + pid + ", " + process.executable + ")"};
  }
  return Finding{false,
                 "in use by a process this user may not look into: run the check as the service's user to tell "
                 "whether it is the service"};
}

// The ERP connection of a call to the station: the statement time-out is
// kept only by a watch; the connect time-out by the client.
platform::firebird::ConnectionOptions callOptions(const platform::Settings& settings,
                                                  const core::TModelEstacao& station) {
  auto options = platform::firebird::ConnectionOptions::erp(settings);
  options.watch = std::make_shared<platform::firebird::StatementWatch>();
  options.database = station.getConexao();
  return options;
}

// The server's refusal of the statement, if it refuses it.
std::optional<std::string> prepareFailure(platform::firebird::Connection& connection, const std::string& sql) {
  platform::firebird::Query query(connection);
  query.setSql(sql);
  try {
    // The statement is prepared but not opened, so the server judges its text without running it.
    // An Error becomes the returned message; other exceptions pass through.
    query.prepare();
  } catch (const Error& failure) {
    return std::string(errorMessage(failure));
  }
  return std::nullopt;
}

}  // namespace

platform::Settings loadSettings(const std::filesystem::path& directory, const platform::Environment& environment) {
  auto settings = platform::Settings::load(
      platform::Settings::locate(directory, platform::Settings::systemFolder(environment)), environment);
  // Read as the service reads them, for their errors alone.
  cloud::CloudConnectionOptions::fromSettings(settings);
  platform::firebird::ConnectionOptions::erp(settings);
  return settings;
}

Finding describeSettings(const platform::Settings& settings) {
  if (!settings.fileRead()) {
    return {true, "no " + std::string(platform::Settings::kFileName) +
                      ": the built-in defaults apply, overridden by the environment; every value in range"};
  }
  const auto file = settings.file().string();
  if (settings.fileEmpty()) {
    return {true, file + " is empty: the built-in defaults apply, overridden by the environment; every value in range"};
  }
  return {true, file + " read; every key known and in range"};
}

Finding checkDescriptors(const platform::Settings& settings) {
  const auto budget = descriptorBudget(settings);
  const auto limit = platform::descriptorLimit();
  const auto hard = std::to_string(limit.hard);
  // The hard limit is compared, not the soft one. A limit equal to the budget is enough: a budget
  // of 296 passes at 296 and fails at 295.
  if (limit.hard < budget.total()) {
    return {false, "the hard limit here is " + hard + ", under the " + budget.explained() +
                       " the settings need: raise LimitNOFILE or lower remote.max_connections"};
  }
  return {true, "the settings need " + budget.explained() + "; the hard limit here is " + hard};
}

std::unique_ptr<platform::SqliteDatabase> openConfiguration(const std::filesystem::path& directory,
                                                            const platform::Settings& settings) {
  const auto file = directory / core::TFrmDM::kDatabaseFileName;
  std::error_code error;
  // Absence is reported only when the lookup itself worked. If it failed, for instance for lack of
  // rights on the folder, the open below gets to report the reason.
  if (!std::filesystem::exists(file, error) && !error) {
    throw Error(file.string() + " does not exist: the service would create it empty, without a station");
  }
  platform::SqliteDatabase::Options options;
  // Read-only, so that running the checks leaves the configuration as it is.
  options.readOnly = true;
  options.busyTimeoutMilliseconds = static_cast<int>(settings.integer(platform::setting::kDatabaseBusyTimeout));
  options.integrityCheckTimeout = std::chrono::milliseconds(settings.integer(platform::setting::kDatabaseCheckTimeout));
  try {
    return std::make_unique<platform::SqliteDatabase>(file, options);
  } catch (const platform::SqliteError& failure) {
    // The file is put in front of the message, so the report shows which database failed.
    throw Error(file.string() + ": " + failure.message());
  }
}

// Reports quick_check as passed without running it, so the database must come from an open that
// did, as openConfiguration's is meant to be. A version that cannot be read becomes a failing
// Finding here and not an exception.
Finding checkSchemaVersion(platform::SqliteDatabase& database) {
  int version = 0;
  try {
    platform::SqliteQuery query(database);
    version = core::TDAOVersao::versaoAtual(query);
  } catch (const std::exception& failure) {
    return {false,
            std::string(core::TFrmDM::kDatabaseFileName) +
                " passes quick_check, but its schema version cannot be read: " + std::string(errorMessage(failure))};
  }
  auto detail =
      std::string(core::TFrmDM::kDatabaseFileName) + " passes quick_check, schema version " + std::to_string(version);
  constexpr int kCurrent = core::TDAOVersao::kVersaoFinal;
  // Neither an older nor a newer schema fails the check; the difference is just added to the text.
  // With a final version of 18, a database at 17 is announced as due for an update and one at 19
  // as newer.
  if (version < kCurrent) detail += " (the next start brings it to " + std::to_string(kCurrent) + ")";
  if (version > kCurrent) detail += " (newer than this release's " + std::to_string(kCurrent) + ")";
  return {true, detail};
}

Finding checkRunFlag(platform::SqliteDatabase& database) {
  platform::SqliteQuery query(database);
  const auto system = util::descricaoSistema(util::TEnumSistema::DavudizevuRazidiz);
  if (core::TDAOServico::podeExecutar(query, util::TEnumSistema::DavudizevuRazidiz)) {
    return {true, "EXECUTAR = 'S' in the SERVICO row of " + system};
  }
  return {false,
          "the SERVICO row of " + system + " is missing or its EXECUTAR is not 'S': the service starts no server"};
}

std::vector<core::TModelEstacao> servingStations(platform::SqliteDatabase& database) {
  platform::SqliteQuery query(database);
  std::vector<core::TModelEstacao> serving;
  // The stations are copied into the vector, so the list stays usable after the query is gone.
  core::forEachServingStation(core::TDAOEstacao::listagemAtivas(query),
                              [&](const core::TModelEstacao& station) { serving.push_back(station); });
  return serving;
}

Finding describeStations(const std::vector<core::TModelEstacao>& stations) {
  if (stations.empty()) {
    return {false,
            "no serving station (an active ESTACAO row with WEBDODODODO = 'S' and FILIAL = 1): the service starts no "
            "server"};
  }
  std::string detail =
      std::to_string(stations.size()) + (stations.size() == 1 ? " serving station: " : " serving stations: ");
  for (std::size_t i = 0; i < stations.size(); ++i) {
    // The separator goes before every station but the first, as in "2 serving stations: A
    // (platform 1), B (platform 2)".
    detail += (i ? ", " : "") + stations[i].FContrato + " (platform " + std::to_string(stations[i].FPlataforma) + ")";
  }
  return {true, detail};
}

// Holds or throws: a refused connection or statement reaches the caller as an exception, not as a
// failing Finding. The query is declared after the connection it uses and is therefore destroyed
// before it.
Finding checkErp(const platform::Settings& settings, const core::TModelEstacao& station) {
  platform::firebird::Connection connection(callOptions(settings, station));
  platform::firebird::Query query(connection);
  query.setSql("select 1 from rdb$database");
  query.open();
  return {true, "select 1 from rdb$database answered"};
}

Finding checkErpStatements(const platform::Settings& settings, const core::TModelEstacao& station) {
  platform::firebird::Connection connection(callOptions(settings, station));
  // Opened ahead of the loop so that a failed connection throws once. Left to the first prepare,
  // it could be caught there and reported as a fault of the statements.
  connection.open();
  // The customer enters the texts only as literals: any customer will do.
  const auto statements = erp::everyErpStatement("F", "00000000000");
  std::string failures;
  for (const auto& statement : statements) {
    if (auto failure = prepareFailure(connection, statement.text)) {
      // The loop goes on after a refusal, so one run names all the statements the server rejects.
      failures += (failures.empty() ? "" : "; ") + statement.name + " does not prepare: " + *failure;
    }
  }
  if (!failures.empty()) return {false, failures};
  return {true, "all " + std::to_string(statements.size()) + " statements of the integration methods prepare"};
}

Finding checkCloud(const platform::Settings& settings, const core::TModelEstacao& station,
                   std::chrono::system_clock::time_point now) {
  cloud::ConexaoMongoWebService connection(cloud::CloudConnectionOptions::fromSettings(settings));
  pointAtStation(connection, station);
  connection.openNew();
  const auto* certificate = connection.peerCertificate();
  cloud::TServerMethodsClient client(connection.DBXConnection());
  client.Ping();
  if (certificate == nullptr) return {true, "Ping answered"};
  // The handshake verified it; its dates are what an operator plans by.
  const auto facts = platform::tls::factsOf(*certificate);
  const auto summary = "Ping answered over TLS; certificate " + platform::tls::certificateSummary(facts, now);
  constexpr auto kRenewalDue = std::chrono::days(30);
  if (facts.notAfter - now < kRenewalDue) return {true, summary + ": the chain's server needs a renewal soon", true};
  return {true, summary};
}

Finding checkPort(const std::string& address, std::uint16_t port) {
  if (port == 0) return {true, "port 0: the system picks a free port at each start"};
  // An actual attempt to listen decides; an empty result means it worked.
  const auto refusal = platform::tryListen(address, port);
  if (!refusal) return {true, "free"};
  const bool inUse = refusal == std::errc::address_in_use;
  const bool forbidden = refusal == std::errc::permission_denied;
  // Both the running service and another program make the bind fail; so
  // does a port below 1024 for a user without the right, whoever holds it.
  if (inUse || forbidden) {
    // The holder's Finding may be a good one: a port taken by the running service passes. With
    // port 80 refused for lack of rights and nobody listening, there is no holder and the text
    // about privileged ports is used.
    if (auto holder = holderOf(port)) return *holder;
  }
  if (inUse) return {false, "in use by another program (" + refusal.message() + ")"};
  auto reason = "cannot listen on it: " + refusal.message();
  if (forbidden && port < 1024) reason += " (a port below 1024 needs root or CAP_NET_BIND_SERVICE)";
  return {false, reason};
}

Finding checkWebRoot(const std::filesystem::path& root) {
  const auto where = root.string() + ": ";
  struct stat info {};
  // stat follows symbolic links, so a linked folder is judged by its target.
  if (::stat(root.c_str(), &info) != 0) {
    // The folder is optional: without it the service serves the generated proxy alone.
    if (errno == ENOENT) return {true, where + "no such folder; only the generated proxy is served"};
    return {false, where + std::strerror(errno)};
  }
  if (!S_ISDIR(info.st_mode)) return {false, where + "not a directory"};
  // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits:
  // 040755 becomes 0755.
  const auto mode = static_cast<unsigned>(info.st_mode) & 07777u;
  // Only the write bit for others matters here: 0777 fails, while 0775, writable by the group,
  // passes.
  if (mode & S_IWOTH) {
    return {false, where + "writable by others (mode " + octal(mode) +
                       "): anyone on this machine could publish files through the service"};
  }
  return {true, where + "a directory, mode " + octal(mode)};
}

Finding checkHttps(const platform::Settings& settings, std::chrono::system_clock::time_point now) {
  const auto tls = platform::tls::serverTlsFrom(settings);
  if (!tls) return {true, "plain HTTP: remote.tls_certificate and remote.tls_private_key are not set"};
  const auto facts = tls->facts();
  const auto summary = platform::tls::certificateSummary(facts, now);
  // The order matters, as an expired certificate would also meet the renewal test below and come
  // out as a mere warning. The moment of notAfter itself already counts as expired.
  if (now >= facts.notAfter) return {false, summary + ": callers refuse an expired certificate"};
  if (now < facts.notBefore) return {false, summary + ": not valid before its start date; check the clock"};
  constexpr auto kRenewalDue = std::chrono::days(30);
  // The last value marks a warning on a check that holds: 29 days left warn, exactly 30 do not.
  if (facts.notAfter - now < kRenewalDue) return {true, summary + ": renew it, then send SIGHUP", true};
  return {true, summary};
}

namespace {

bool isLoopback(const std::string& address) {
  return address.starts_with("127.") || address == "::1" || address == "localhost";
}

// The file's mode when every user may read it.
std::optional<unsigned> readableByEveryone(const std::filesystem::path& file) {
  struct stat info {};
  // A file that is missing or cannot be looked at yields nothing, the same as one closed to
  // others, so no warning arises from it.
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  const auto mode = static_cast<unsigned>(info.st_mode) & 07777u;
  if ((mode & S_IROTH) == 0) return std::nullopt;
  return mode;
}

}  // namespace

Finding checkExposure(const std::filesystem::path& directory, const platform::Settings& settings) {
  std::vector<std::string> warnings;
  const auto& password = settings.text(platform::setting::kRemotePassword);
  if (password == platform::Settings{}.text(platform::setting::kRemotePassword)) {
    warnings.emplace_back("remote.password is the published default: anyone who has read the manual can call");
  }
  const auto logName = util::arquivoLogSistema(util::TEnumSistema::DavudizevuRazidiz);
  const auto settingsFile = settings.fileRead() ? settings.file() : directory / platform::Settings::kFileName;
  for (const auto& [name, file] :
       {std::pair{settingsFile.filename().string(), settingsFile}, std::pair{logName, directory / logName}}) {
    if (const auto mode = readableByEveryone(file)) {
      warnings.push_back(name + " is readable by every user of this machine (mode " + octal(*mode) + ")");
    }
  }
  const auto& address = settings.text(platform::setting::kRemoteListenAddress);
  if (!isLoopback(address) && settings.text(platform::setting::kRemoteTlsCertificate).empty()) {
    warnings.push_back("the remote calls listen on " + address +
                       " without HTTPS: credentials and customers' figures cross the network readable");
  }
  if (warnings.empty()) {
    return {true, "remote.password changed, settings and log closed to other users, remote calls on loopback"};
  }
  std::string detail;
  for (const auto& warning : warnings) detail += (detail.empty() ? "" : "; ") + warning;
  return {true, detail, true};
}

}  // namespace korvo::service
