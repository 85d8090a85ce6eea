#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/model_estacao.h"
#include "platform/settings.h"
#include "platform/sqlite.h"

namespace korvo::service {

// What one check of an installation found: whether it holds, and the text of
// its line either way. A check that cannot be made at all throws instead; its
// message is then the reason.
struct Finding {
  bool ok = false;
  std::string detail;
  bool warning = false;  // it holds, but something wants the technician's eye
};

// The settings exactly as the service's start reads them: the defaults, the
// settings file in `directory`, the environment. The values that only the
// cloud client and the ERP connection judge (cloud.transport, erp.code_page)
// are checked too. Throws korvo::Error with the reason.
platform::Settings loadSettings(const std::filesystem::path& directory, const platform::Environment& environment);
Finding describeSettings(const platform::Settings& settings);

// Whether a start could open every connection its caps admit: the hard
// descriptor limit of this process (what a start from here gets; the unit
// that --install writes sets its own) against what the settings need.
Finding checkDescriptors(const platform::Settings& settings);

// The configuration database in `directory`, opened read-only once it passed
// PRAGMA quick_check. Throws korvo::Error naming the file when it is missing,
// is no database or fails the check; nothing is created or written.
std::unique_ptr<platform::SqliteDatabase> openConfiguration(const std::filesystem::path& directory,
                                                            const platform::Settings& settings);
Finding checkSchemaVersion(platform::SqliteDatabase& database);
// The run flag of the service's SERVICO row, which decides whether its start
// starts a server at all.
Finding checkRunFlag(platform::SqliteDatabase& database);
// The active serving stations, in the order the start tries them.
std::vector<core::TModelEstacao> servingStations(platform::SqliteDatabase& database);
Finding describeStations(const std::vector<core::TModelEstacao>& stations);

// Attaches to the station's ERP database as a call does and runs one cheap
// statement, within the ERP time-outs of the settings.
Finding checkErp(const platform::Settings& settings, const core::TModelEstacao& station);
// Has the station's ERP prepare, without running them, every statement the
// integration methods send (erp_sql.h), so that a schema they do not fit
// fails here, naming each statement and the server's message, instead of at
// every call.
Finding checkErpStatements(const platform::Settings& settings, const core::TModelEstacao& station);
// The station's cloud document server: connects on a new connection as a
// call does and calls Ping, each step within cloud.timeout_ms; over TLS
// (cloud.tls) also the verified certificate's subject and expiry, a warning
// within 30 days of it.
Finding checkCloud(const platform::Settings& settings, const core::TModelEstacao& station,
                   std::chrono::system_clock::time_point now);

// Whether the service could listen on address:port: free, or held by this
// program in another process (the service already running). Another
// program's listener fails it, naming the program; so does a listener in a
// process whose open files this user may not read, since whose it is cannot
// be told.
Finding checkPort(const std::string& address, std::uint16_t port);

// The folder the HTTP service serves: when it exists, it must be a directory
// that others cannot write. A missing one holds: the service then serves
// only the generated proxy.
Finding checkWebRoot(const std::filesystem::path& root);

// The HTTPS certificate and key, when the settings name them: loaded as the
// start loads them (the key closed to others and matching the certificate);
// fails when the certificate has expired or is not valid yet, warns when it
// expires within 30 days. Plain HTTP, with neither named, holds.
Finding checkHttps(const platform::Settings& settings, std::chrono::system_clock::time_point now);

// What a neighbour on the store's network or a user of the machine could
// learn: warns, without failing, when the remote password is still the
// published default, when the settings file (which holds the passwords) or
// the log in `directory` is readable by every user, and when the remote
// calls listen beyond loopback unencrypted.
Finding checkExposure(const std::filesystem::path& directory, const platform::Settings& settings);

}  // namespace korvo::service
