#pragma once

#include <filesystem>
#include <vector>

#include "platform/settings.h"
#include "service/check_report.h"

namespace korvo::service {

// `davudizevurazidiz --check`: checks the installation in `directory` (the
// executable's folder) as the service's start would find it, in order: the
// settings, the configuration database (read-only), its run flag and serving
// stations, each station's ERP database and whether it prepares the ERP
// statements, each station's cloud document server, the TCP port, each
// station's HTTP port, and the web root. A check that needs what
// an earlier one could not read is reported as not run, so every line shows.
// Writes nothing in the installation, in whatever state another program left
// its database (see SqliteDatabase::Options::readOnly); no detail holds the
// value of a secret setting.
std::vector<CheckResult> runSelfCheck(const std::filesystem::path& directory, const platform::Environment& environment);

// Masks every value of a secret setting in the results' texts, in each form it
// travels in (platform::SecretMask), so that no message that happens to echo
// one shows it.
void maskSecrets(std::vector<CheckResult>& results, const platform::Settings& settings);

}  // namespace korvo::service
