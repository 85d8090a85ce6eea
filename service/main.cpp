// Program entry of the service davudizevurazidiz.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_servico.h"
#include "platform/descriptor_limit.h"
#include "platform/error.h"
#include "platform/executable_path.h"
#include "platform/firebird/connection.h"
#include "platform/instance_lock.h"
#include "platform/registry.h"
#include "platform/service_application.h"
#include "platform/settings.h"
#include "platform/systemd_unit.h"
#include "service/build_version.h"
#include "service/descriptor_budget.h"
#include "service/self_check.h"
#include "service/service_module.h"

namespace {

using korvo::service::TKorvoDavudizevuRazidiz;
namespace platform = korvo::platform;

constexpr std::string_view kUsage =
    "Usage: davudizevurazidiz [--install | --uninstall | --check [--json] | --unit [PATH] |\n"
    "                          --settings-template | --help | --version]\n"
    "\n"
    "Credit-query integration service of the store: answers the family's point-of-sale\n"
    "and back-office programs over DataSnap (HTTP REST and TCP) with customer credit\n"
    "figures read from the ERP database and the cloud document server.\n"
    "\n"
    "Without options the service runs in the foreground, as systemd starts it\n"
    "(Type=notify). Control it with signals:\n"
    "  SIGTERM, SIGINT  stop\n"
    "  SIGUSR1          pause (the remote-method server stops listening)\n"
    "  SIGUSR2          continue (it listens again on the same ports; after a\n"
    "                   continue that failed, send it again to retry)\n"
    "  SIGHUP           read the HTTPS certificate and key again (remote.tls_*);\n"
    "                   without HTTPS ignored: settings and stations are read at start\n"
    "\n"
    "  --install    write the systemd unit KorvoDavudizevuRazidiz.service, enable it,\n"
    "               and create the service's registry key\n"
    "  --uninstall  disable and remove the unit and the registry key\n"
    "  --check      check the installation as a start would find it, one line per\n"
    "               check (OK, WARN or FAIL, what, why, time): the settings, the\n"
    "               descriptor limit, the configuration database (read only,\n"
    "               locks honoured), its run flag and serving stations, each\n"
    "               station's ERP database and whether it prepares the ERP\n"
    "               statements, its cloud server, the ports, the HTTPS certificate\n"
    "               (subject, expiry, its key), the web root, and\n"
    "               what others could learn (WARN: the default password, files\n"
    "               every user may read, calls beyond loopback in the clear).\n"
    "               Writes nothing and takes no lock. Exits 0 when no check\n"
    "               fails, 1 otherwise; with --json, the same as one JSON object\n"
    "  --unit [PATH]\n"
    "               print the unit that --install writes, for the program at\n"
    "               PATH (an absolute path; default: this one), as the settings\n"
    "               shape it (service_manager.watchdog_sec, the connection caps)\n"
    "  --settings-template\n"
    "               print a settings file that sets nothing: every setting\n"
    "               commented out at its default, with what it does\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Beside the executable: davudizevurazidiz.conf (settings; when none is there,\n"
    "/etc/korvo/davudizevurazidiz.conf), raviduda.sqlite\n"
    "(configuration database), LogDavudizevuRazidiz.log (log), davudizevurazidiz.lock\n"
    "(held while the service runs: a second start in the folder exits at once).\n";

// Held by the running service; the file stays empty.
constexpr std::string_view kLockFileName = "davudizevurazidiz.lock";

platform::Settings loadSettings(const std::string& directory) {
  const auto systemFolder = platform::Settings::systemFolder(platform::systemEnvironment());
  const auto path = platform::Settings::locate(directory, systemFolder);
  auto settings = platform::Settings::load(path);
  // The journal is where an operator looks when the configured password stops working.
  if (!settings.fileRead()) {
    std::cerr << "davudizevurazidiz: no settings file " << path.string() << " nor "
              << (systemFolder / platform::Settings::kFileName).string()
              << "; the built-in defaults apply, overridden by the environment" << std::endl;
  } else if (settings.fileEmpty()) {
    std::cerr << "davudizevurazidiz: settings file " << path.string()
              << " is empty; the built-in defaults apply, overridden by the environment" << std::endl;
  }
  return settings;
}

// The unit of the service run from `executable`, as the settings shape it.
platform::ServiceUnit serviceUnit(const platform::Settings& settings, const std::filesystem::path& executable) {
  const std::string name(TKorvoDavudizevuRazidiz::kServiceName);
  // The family's catalogue names this service in another letter case; the
  // alias lets `systemctl` and the siblings' watchdog checks reach it by that name.
  korvo::core::TModelServico catalogue;
  catalogue.FDescricao = korvo::util::descricaoSistema(korvo::util::TEnumSistema::DavudizevuRazidiz);
  std::vector<std::string> aliases;
  if (catalogue.DescricaoServico() != name) aliases.push_back(catalogue.DescricaoServico());
  const auto descriptors = korvo::service::descriptorBudget(settings).total();
  return {name,
          name,
          executable,
          aliases,
          std::chrono::seconds(settings.integer(platform::setting::kServiceWatchdogSec)),
          {descriptors, std::max(descriptors, korvo::service::kUnitHardDescriptorLimit)}};
}

// What --install would write, for a program installed at `executable`: the
// one text of the unit, which a package takes from here.
int printUnit(const std::string& directory, const std::filesystem::path& executable) {
  if (!executable.is_absolute()) throw korvo::Error("--unit needs an absolute path, not " + executable.string());
  std::cout << platform::unitFileText(serviceUnit(loadSettings(directory), executable)) << std::flush;
  return 0;
}

int install(const std::string& directory) {
  const auto settings = loadSettings(directory);
  const std::string name(TKorvoDavudizevuRazidiz::kServiceName);
  platform::installUnit(settings.text(platform::setting::kUnitDirectory),
                        serviceUnit(settings, platform::executablePath()));
  platform::Registry(settings.text(platform::setting::kRegistryRoot)).createKey(TKorvoDavudizevuRazidiz::kRegistryKey);
  std::cout << "Service " << name << " installed." << std::endl;
  return 0;
}

int uninstall(const std::string& directory) {
  const auto settings = loadSettings(directory);
  const std::string name(TKorvoDavudizevuRazidiz::kServiceName);
  const bool unitRemoved = platform::uninstallUnit(settings.text(platform::setting::kUnitDirectory), name);
  const bool keyRemoved = platform::Registry(settings.text(platform::setting::kRegistryRoot))
                              .deleteKey(TKorvoDavudizevuRazidiz::kRegistryKey);
  std::cout << "Service " << name << (unitRemoved || keyRemoved ? " uninstalled." : " was not installed.") << std::endl;
  return 0;
}

int check(const std::string& directory, bool json) {
  const auto results = korvo::service::runSelfCheck(directory, platform::systemEnvironment());
  std::cout << (json ? korvo::service::jsonReport(results) : korvo::service::textReport(results)) << std::flush;
  return korvo::service::allHold(results) ? 0 : 1;
}

// Every connection the caps admit needs a descriptor; a soft limit under
// that fails calls with EMFILE long before a cap is reached.
void fitDescriptorLimit(const platform::Settings& settings) {
  const auto budget = korvo::service::descriptorBudget(settings);
  const auto limit = platform::raiseDescriptorLimit(budget.total());
  if (limit.soft >= budget.total()) return;
  std::cerr << "davudizevurazidiz: the descriptor limit is " << limit.hard << ", under the " << budget.explained()
            << " the settings need; raise LimitNOFILE (or lower remote.max_connections)" << std::endl;
}

int run(const std::string& directory) {
  // Before the log or the database is touched: a second copy in this folder
  // would begin the running one's log afresh and write over it.
  std::optional<platform::InstanceLock> instanceLock;
  try {
    instanceLock.emplace(directory + std::string(kLockFileName));
  } catch (const std::exception& error) {
    std::cerr << "davudizevurazidiz: " << error.what() << std::endl;
    return 1;
  }
  try {
    auto settings = loadSettings(directory);
    fitDescriptorLimit(settings);
    platform::ServiceApplication application{
        std::string(TKorvoDavudizevuRazidiz::kServiceName),
        std::chrono::milliseconds(settings.integer(platform::setting::kServiceStartAbandonMs))};
    TKorvoDavudizevuRazidiz service(std::move(settings), directory);
    const int exitCode = application.run(service);
    // The stop waited its time and cancelled the ERP statements; a call still
    // running then would hold the process (its destruction waits for it).
    // Leaving without it is safe: the ERP rolls back what it had begun.
    if (const auto stillRunning = service.callsStillRunning(); stillRunning > 0) {
      platform::reportToSystemLog(
          TKorvoDavudizevuRazidiz::kServiceName,
          std::to_string(stillRunning) + " call(s) still running after the stop; the process ends without them");
      std::_Exit(exitCode);
    }
    return exitCode;
  } catch (const std::exception& error) {
    platform::reportToSystemLog(TKorvoDavudizevuRazidiz::kServiceName,
                                std::string("Service failed on start: ") + error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  if (argc > 1) arguments.assign(argv + 1, argv + argc);
  const std::string_view option = arguments.empty() ? "" : arguments[0];
  const bool known = option.empty() || option == "--install" || option == "--uninstall" || option == "--check" ||
                     option == "--unit" || option == "--settings-template" || option == "--help" ||
                     option == "--version";
  // "--check --json" and "--unit PATH" are the pairs; every other option stands alone.
  const bool json = option == "--check" && arguments.size() > 1 && arguments[1] == "--json";
  const bool unitPath = option == "--unit" && arguments.size() > 1;
  const std::size_t accepted = json || unitPath ? 2 : 1;
  if (!known || arguments.size() > accepted) {
    std::cerr << "davudizevurazidiz: unknown option '" << (known ? arguments[accepted] : option) << "'\n\n" << kUsage;
    return 2;
  }

  // Before any thread exists, so that control signals reach only the service
  // thread. A check is run by a person, who may stop it with Ctrl-C.
  if (option != "--check") platform::ServiceApplication::blockControlSignals();
  // Also before any thread: the client library reads the process's character
  // type once, at its first use, and may change it.
  platform::firebird::loadClientLibrary();
  if (option == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (option == "--settings-template") {
    std::cout << platform::Settings::commentedTemplate();
    return 0;
  }
  if (option == "--version") {
    std::cout << "davudizevurazidiz " << korvo::service::kBuildVersion << " (revisão "
              << TKorvoDavudizevuRazidiz::kRevision << ")\n";
    return 0;
  }
  try {
    const auto directory = platform::executableDirectory();
    if (option == "--install") return install(directory);
    if (option == "--uninstall") return uninstall(directory);
    if (option == "--check") return check(directory, json);
    if (option == "--unit") {
      return printUnit(directory, unitPath ? std::filesystem::path(arguments[1]) : platform::executablePath());
    }
    return run(directory);
  } catch (const std::exception& error) {
    std::cerr << "davudizevurazidiz: " << error.what() << std::endl;
    return 1;
  }
}
