// Program entry of the service davudizevurazidiz.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_servico.h"
#include "platform/descriptor_limit.h"
#include "platform/executable_path.h"
#include "platform/firebird/connection.h"
#include "platform/instance_lock.h"
#include "platform/registry.h"
#include "platform/service_application.h"
#include "platform/settings.h"
#include "platform/systemd_unit.h"
#include "service/descriptor_budget.h"
#include "service/self_check.h"
#include "service/service_module.h"

namespace {

using korvo::service::TKorvoDavudizevuRazidiz;
namespace platform = korvo::platform;

constexpr std::string_view kUso =
    "Usage: davudizevurazidiz [--install | --uninstall | --check [--json] | --help | --version]\n"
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
    "  SIGHUP           ignored (settings and stations are read at start)\n"
    "\n"
    "  --install    write the systemd unit KorvoDavudizevuRazidiz.service, enable it,\n"
    "               and create the service's registry key\n"
    "  --uninstall  disable and remove the unit and the registry key\n"
    "  --check      check the installation as a start would find it, one line per\n"
    "               check (OK or FAIL, what, why, time): the settings, the\n"
    "               descriptor limit, the configuration database (read only,\n"
    "               locks honoured), its run flag and serving stations, each\n"
    "               station's ERP database and whether it prepares the ERP\n"
    "               statements, its cloud server, the ports and the web root.\n"
    "               Writes nothing and takes no lock. Exits 0 when every\n"
    "               check holds, 1 otherwise; with --json, the same as one JSON\n"
    "               object\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Beside the executable: davudizevurazidiz.conf (settings), raviduda.sqlite\n"
    "(configuration database), LogDavudizevuRazidiz.log (log), davudizevurazidiz.lock\n"
    "(held while the service runs: a second start in the folder exits at once).\n";

// Held by the running service; the file stays empty.
constexpr std::string_view kArquivoTrava = "davudizevurazidiz.lock";

platform::Settings carregarSettings(const std::string& diretorio) {
  const auto arquivo = diretorio + std::string(platform::Settings::kFileName);
  auto settings = platform::Settings::load(arquivo);
  // The journal is where an operator looks when the configured password stops working.
  if (!settings.fileRead()) {
    std::cerr << "davudizevurazidiz: no settings file " << arquivo
              << "; the built-in defaults apply, overridden by the environment" << std::endl;
  } else if (settings.fileEmpty()) {
    std::cerr << "davudizevurazidiz: settings file " << arquivo
              << " is empty; the built-in defaults apply, overridden by the environment" << std::endl;
  }
  return settings;
}

int instalar(const std::string& diretorio) {
  const auto settings = carregarSettings(diretorio);
  const std::string nome(TKorvoDavudizevuRazidiz::kNomeServico);
  // The family's catalogue names this service in another letter case; the
  // alias lets `systemctl` and the siblings' watchdog checks reach it by that name.
  korvo::core::TModelServico catalogo;
  catalogo.FDescricao = korvo::util::descricaoSistema(korvo::util::TEnumSistema::DavudizevuRazidiz);
  std::vector<std::string> apelidos;
  if (catalogo.DescricaoServico() != nome) apelidos.push_back(catalogo.DescricaoServico());
  const auto descritores = korvo::service::descriptorBudget(settings).total();
  platform::installUnit(settings.text(platform::setting::kUnitDirectory),
                        {nome,
                         nome,
                         platform::executablePath(),
                         apelidos,
                         std::chrono::seconds(settings.integer(platform::setting::kServiceWatchdogSec)),
                         {descritores, std::max(descritores, korvo::service::kUnitHardDescriptorLimit)}});
  platform::Registry(settings.text(platform::setting::kRegistryRoot))
      .createKey(TKorvoDavudizevuRazidiz::kChaveRegistro);
  std::cout << "Service " << nome << " installed." << std::endl;
  return 0;
}

int desinstalar(const std::string& diretorio) {
  const auto settings = carregarSettings(diretorio);
  const std::string nome(TKorvoDavudizevuRazidiz::kNomeServico);
  const bool unidade = platform::uninstallUnit(settings.text(platform::setting::kUnitDirectory), nome);
  const bool chave = platform::Registry(settings.text(platform::setting::kRegistryRoot))
                         .deleteKey(TKorvoDavudizevuRazidiz::kChaveRegistro);
  std::cout << "Service " << nome << (unidade || chave ? " uninstalled." : " was not installed.") << std::endl;
  return 0;
}

int verificar(const std::string& diretorio, bool json) {
  const auto resultados = korvo::service::runSelfCheck(diretorio, platform::systemEnvironment());
  std::cout << (json ? korvo::service::jsonReport(resultados) : korvo::service::textReport(resultados)) << std::flush;
  return korvo::service::allHold(resultados) ? 0 : 1;
}

// Every connection the caps admit needs a descriptor; a soft limit under
// that fails calls with EMFILE long before a cap is reached.
void ajustarDescritores(const platform::Settings& settings) {
  const auto budget = korvo::service::descriptorBudget(settings);
  const auto limit = platform::raiseDescriptorLimit(budget.total());
  if (limit.soft >= budget.total()) return;
  std::cerr << "davudizevurazidiz: the descriptor limit is " << limit.hard << ", under the " << budget.explained()
            << " the settings need; raise LimitNOFILE (or lower remote.max_connections)" << std::endl;
}

int executar(const std::string& diretorio) {
  // Before the log or the database is touched: a second copy in this folder
  // would begin the running one's log afresh and write over it.
  std::optional<platform::InstanceLock> exclusivo;
  try {
    exclusivo.emplace(diretorio + std::string(kArquivoTrava));
  } catch (const std::exception& error) {
    std::cerr << "davudizevurazidiz: " << error.what() << std::endl;
    return 1;
  }
  try {
    auto settings = carregarSettings(diretorio);
    ajustarDescritores(settings);
    platform::ServiceApplication aplicacao{
        std::string(TKorvoDavudizevuRazidiz::kNomeServico),
        std::chrono::milliseconds(settings.integer(platform::setting::kServiceStartAbandonMs))};
    TKorvoDavudizevuRazidiz servico(std::move(settings), diretorio);
    const int codigo = aplicacao.run(servico);
    // The stop waited its time and cancelled the ERP statements; a call still
    // running then would hold the process (its destruction waits for it).
    // Leaving without it is safe: the ERP rolls back what it had begun.
    if (const auto retidas = servico.chamadasRetidas(); retidas > 0) {
      platform::reportToSystemLog(
          TKorvoDavudizevuRazidiz::kNomeServico,
          std::to_string(retidas) + " call(s) still running after the stop; the process ends without them");
      std::_Exit(codigo);
    }
    return codigo;
  } catch (const std::exception& error) {
    platform::reportToSystemLog(TKorvoDavudizevuRazidiz::kNomeServico,
                                std::string("Service failed on start: ") + error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> argumentos;
  if (argc > 1) argumentos.assign(argv + 1, argv + argc);
  const std::string_view opcao = argumentos.empty() ? "" : argumentos[0];
  const bool conhecida = opcao.empty() || opcao == "--install" || opcao == "--uninstall" || opcao == "--check" ||
                         opcao == "--help" || opcao == "--version";
  // "--check --json" is the only pair; every other option stands alone.
  const bool json = opcao == "--check" && argumentos.size() > 1 && argumentos[1] == "--json";
  const std::size_t aceitos = json ? 2 : 1;
  if (!conhecida || argumentos.size() > aceitos) {
    std::cerr << "davudizevurazidiz: unknown option '" << (conhecida ? argumentos[aceitos] : opcao) << "'\n\n" << kUso;
    return 2;
  }

  // Before any thread exists, so that control signals reach only the service
  // thread. A check is run by a person, who may stop it with Ctrl-C.
  if (opcao != "--check") platform::ServiceApplication::blockControlSignals();
  // Also before any thread: the client library reads the process's character
  // type once, at its first use, and may change it.
  platform::firebird::loadClientLibrary();
  if (opcao == "--help") {
    std::cout << kUso;
    return 0;
  }
  if (opcao == "--version") {
    std::cout << "davudizevurazidiz " << TKorvoDavudizevuRazidiz::kVersao << " (revisão "
              << TKorvoDavudizevuRazidiz::kRevisao << ")\n";
    return 0;
  }
  try {
    const auto diretorio = platform::executableDirectory();
    if (opcao == "--install") return instalar(diretorio);
    if (opcao == "--uninstall") return desinstalar(diretorio);
    if (opcao == "--check") return verificar(diretorio, json);
    return executar(diretorio);
  } catch (const std::exception& error) {
    std::cerr << "davudizevurazidiz: " << error.what() << std::endl;
    return 1;
  }
}
