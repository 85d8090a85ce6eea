// The ERP-only remote methods end to end (a client call to the running
// server, which connects, queries and answers) against the same ERP query
// run directly on an open connection, in one run on the same database.
//
// The database: KORVO_BENCH_ERP_DATABASE names one already filled by
// erp_demo_generate (host/port:path); otherwise a scratch database is filled
// at KORVO_BENCH_ERP_SCALE (default 0.05 of the full set) and dropped at the
// end. Run with --benchmark_enable_random_interleaving=true on a shared
// machine.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "erp/erp_reads.h"
#include "platform/datasnap/tcp_client.h"
#include "platform/firebird/query.h"
#include "servermethods/remote_method_server.h"
#include "tests/datasnap/test_support.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"
#include "util/log_korvo.h"

namespace {

using namespace korvo;
using platform::firebird::Connection;
using platform::firebird::Query;

// Builds one running store for the benchmarks below: an ERP database, a configuration database in
// a temporary directory, and a remote-method server wired to both. The constructor works in
// dependency order: it checks the test server, fills or adopts the ERP database, writes the
// configuration, then starts the server. The benchmarks share one instance through bench() and
// read only its options, customer and server port. The TCP benchmarks go through the server, while
// the others open their own connection with the same options.
struct Bench {
  erp_testing::TestServer server = erp_testing::testServer();
  // Engaged only when no existing database is named. The destructor body has finished before this
  // member is destroyed.
  std::optional<erp_testing::ErpDatabase> scratch;
  platform::firebird::ConnectionOptions options;
  erp_testing::DemoCustomer customer;
  std::filesystem::path directory;
  platform::Settings settings = platform::datasnap::testing::loopbackSettings();
  std::unique_ptr<util::TLogKorvo> log;
  // As the service host does: attachments kept between calls.
  std::shared_ptr<platform::firebird::AttachmentPool> pool = std::make_shared<platform::firebird::AttachmentPool>(16);
  std::unique_ptr<platform::datasnap::Server> remote;

  Bench() {
    if (auto problem = erp_testing::serverUnavailable(server)) throw std::runtime_error(*problem);
    options = server.options;
    // A named database is used as it stands: nothing is generated in it and scratch stays empty.
    if (const char* existing = std::getenv("KORVO_BENCH_ERP_DATABASE")) {
      options.database = existing;
    } else {
      const char* scale = std::getenv("KORVO_BENCH_ERP_SCALE");
      scratch.emplace(server);
      options = scratch->options();
      Connection connection(options);
      erp_testing::DemoOptions demo;
      demo.scale = erp_testing::DemoScale{}.scaledBy(scale ? std::atof(scale) : 0.05);
      demo.today = erp_testing::daysFromToday(0);
      erp_testing::generateDemoData(connection, demo);
    }
    {
      Connection connection(options);
      customer = erp_testing::demoCustomer(connection, 1);
    }

    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
    // afterwards holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    directory = pattern;
    // The order matters: the data module must exist before instancia() is used, and the
    // configuration database is opened and updated before the inserts below touch SERVICO and
    // ESTACAO.
    core::TFrmDM::criar(platform::Settings{}, [](const std::string&) {});
    core::TFrmDM::instancia().abrirAoLado(directory);
    core::TControllerVersaoSistema::AtualizarBancoDados();
    {
      auto& dm = core::TFrmDM::instancia();
      auto guard = dm.bloquear();
      dm.SQLiteConnection().execute(
          "INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S')");
      const auto& text = options.database;
      // Splits host/port:path. With localhost/3050:/data/erp.fdb the slash is at 9 and the colon
      // at 14, giving localhost, the four characters 3050, and /data/erp.fdb. The colon is
      // searched from the slash onwards, so later colons stay in the path.
      const auto slash = text.find('/');
      const auto colon = text.find(':', slash);
      platform::SqliteStatement station(dm.SQLiteConnection(),
                                        "INSERT INTO ESTACAO (CONTRATO, FILIAL, PLATAFORMA, SITUACAO, MAC, MAQUINA, "
                                        "IPLOCAL, WEBDODODODO, PORTA, ARQ_FDB) "
                                        "VALUES ('LOJA01', 1, 1, 'A', 'mac', :M, '10.0.0.1', 'S', :P, :A)");
      station.bind(":M", text.substr(0, slash));
      station.bind(":P", std::int64_t{std::stoi(text.substr(slash + 1, colon - slash - 1))});
      station.bind(":A", text.substr(colon + 1));
      station.step();
    }
    // The service's own log writer: its lines are part of a call's cost.
    log = std::make_unique<util::TLogKorvo>(directory.string() + "/", core::TEnumSistema::DavudizevuRazidiz);
    // The factory captures this, so the log, pool and settings must outlive the server. Every
    // TIntegrador it builds shares the one log and the one pool.
    remote = makeRemoteMethodServer(settings, [this] {
      TIntegradorDependencias dependencies;
      dependencies.registrar = [this](std::string_view line) { log->Registra(line); };
      dependencies.listarEstacoesAtivas = [] { return core::TControllerEstacao::listagemAtivas(); };
      dependencies.podeExecutar = [] { return core::TControllerServico::podeExecutar(core::TEnumSistema::DavudizevuRazidiz); };
      dependencies.conexaoERP = server.options;
      // The pool is set on this copy alone; the options member used by the direct connections
      // never receives it.
      dependencies.conexaoERP.pool = pool;
      return std::make_unique<TIntegrador>(settings, std::move(dependencies));
    });
    remote->setHttpPort(0);
    remote->start();
  }

  ~Bench() {
    // The server goes first because its calls use the pool, the log and the data module. Clearing
    // the pool lets go of kept attachments before scratch is destroyed, and the log and data
    // module are released before their directory is deleted.
    remote.reset();
    pool->clear();
    log.reset();
    core::TFrmDM::liberar();
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of the destructor.
    std::filesystem::remove_all(directory, ignored);
  }
};

Bench& bench() {
  // Built on the first call and kept until the program exits. Benchmarks call this before their
  // timed loop, so the setup is not measured.
  static Bench instance;
  return instance;
}

// The method's own ERP query on a connection that stays open.
void BM_Cheques_QueryOnOpenConnection(benchmark::State& state) {
  auto& b = bench();
  Connection connection(b.options);
  // Opened ahead of the loop, so the attach cost stays out of the figure; BM_AttachAndDetach
  // measures that separately.
  connection.open();
  for (auto _ : state) {
    Query query(connection);
    benchmark::DoNotOptimize(erp::lerChequesDevolvidos(query, b.customer.tipo, b.customer.inscricao));
  }
}

void BM_Cheques_TcpCall(benchmark::State& state) {
  auto& b = bench();
  // One client serves all iterations, so its construction is not timed.
  platform::datasnap::TcpClient client("127.0.0.1", b.remote->tcpPort(), "korvo", "qelun7362=");
  for (auto _ : state) {
    auto answer = client.execute("TIntegrador.GetChequeDevolvidoCliente", {b.customer.tipo, b.customer.inscricao});
    // The null test comes first, so empty() is only asked of an answer that exists. SkipWithError
    // ends the loop at its next step, and the rest of this pass still runs.
    if (!answer || answer->empty()) state.SkipWithError("empty answer");
    benchmark::DoNotOptimize(answer);
  }
}

void BM_Categoria_QueryOnOpenConnection(benchmark::State& state) {
  auto& b = bench();
  Connection connection(b.options);
  connection.open();
  for (auto _ : state) {
    Query query(connection);
    benchmark::DoNotOptimize(erp::lerCategoriasFinanceiras(query, b.customer.tipo, b.customer.inscricao));
  }
}

// Pairs with the direct category query above: same customer and same arguments, so the difference
// is what the remote call adds.
void BM_Categoria_TcpCall(benchmark::State& state) {
  auto& b = bench();
  platform::datasnap::TcpClient client("127.0.0.1", b.remote->tcpPort(), "korvo", "qelun7362=");
  for (auto _ : state) {
    auto answer = client.execute("TIntegrador.GetCadCategoriaFinanceira", {b.customer.tipo, b.customer.inscricao});
    if (!answer || answer->empty()) state.SkipWithError("empty answer");
    benchmark::DoNotOptimize(answer);
  }
}

// Where a call's time goes: one attachment made and dropped.
void BM_AttachAndDetach(benchmark::State& state) {
  auto& b = bench();
  for (auto _ : state) {
    // The connection is constructed inside the loop, so each iteration pays for a whole attach and
    // detach.
    Connection connection(b.options);
    connection.open();
    connection.close();
  }
}

// Three repetitions make the library also report mean, median and standard deviation, which shows
// how steady a figure is.
BENCHMARK(BM_Cheques_QueryOnOpenConnection)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_Cheques_TcpCall)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_Categoria_QueryOnOpenConnection)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_Categoria_TcpCall)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_AttachAndDetach)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

// The generated main runs the benchmarks the command-line filter selects; the store is built when
// the first of them calls bench().
BENCHMARK_MAIN();
