// Each remote method end to end (a REST call on a kept connection to the
// running server, which connects to the ERP, asks the cloud test server on
// loopback and answers) against the same method's own ERP statements run
// directly through the client library on an open connection, interleaved
// call by call in one run on the same database. Prints the medians, the
// ratio per method and, for bench/run-all.sh, one line per method:
//   RESULT method-vs-erp:<Method> <median call / median ERP statements>
//
//   korvo_methods_latency_bench [--database host/port:path | --scale S] [--iterations N]
//                               [--budget-seconds S] [--only Method]
//
// A method stops before its N iterations once it has spent S seconds (and
// made at least kMinimumIterations), so that a large store or a busy
// machine shortens the sample instead of losing the figures; each method's
// RESULT line is printed as soon as it is measured.
//
// Without --database a scratch database is filled at scale S (default 0.05
// of the demo size; 1 is the full demo store: 100,000 customers and
// 1,000,000 receivables, about two and a half minutes to fill).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/servermethods/bench_store.h"
#include "erp/erp_reads.h"
#include "erp/erp_sql.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"

namespace {

using namespace korvo;
using platform::firebird::Connection;
using platform::firebird::Query;
using Clock = std::chrono::steady_clock;
// Fewer samples than this make a median too unsteady to compare.
constexpr int kMinimumIterations = 15;

struct Arguments {
  bench::StoreOptions store;
  int iterations = 200;
  double budgetSeconds = 0;  // 0: no budget
  std::string only;          // one method alone, for a profiler
};

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  bench::parseCommandLine(
      argc, argv, arguments.store,
      {{"--only", [&](const std::string& value) { arguments.only = value; }},
       {"--iterations", [&](const std::string& value) { arguments.iterations = std::stoi(value); }},
       {"--budget-seconds", [&](const std::string& value) { arguments.budgetSeconds = std::stod(value); }}},
      "korvo_methods_latency_bench [--database host/port:path | --scale S] [--iterations N] "
      "[--budget-seconds S] [--only Method]");
  if (arguments.iterations < 1) throw std::runtime_error("--iterations must be positive");
  if (arguments.budgetSeconds < 0) throw std::runtime_error("--budget-seconds must not be negative");
  return arguments;
}

double millisecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Five receivables of company 1 that carry no cloud identifier yet.
struct Lote {
  std::vector<erp::ReceberGuid> entradas;
  std::string json;
};

Lote loteDeReceber(const platform::firebird::ConnectionOptions& options, std::int32_t guid) {
  Connection connection(options);
  Query query(connection);
  query.setSql(
      "select first 5 REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR from RECEBER "
      "where REC_EMP = 1 and REC_GUID is null order by REC_MCX desc");
  query.open();
  Lote batch;
  nlohmann::json items = nlohmann::json::array();
  const auto& rows = query.result();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto row = rows.row(i);
    erp::ReceberGuid entrada{static_cast<std::int32_t>(row.field("REC_FIL").asInteger()),
                             row.field("REC_DTA").asDateTime(),
                             static_cast<std::int32_t>(row.field("REC_PER").asInteger()),
                             static_cast<std::int32_t>(row.field("REC_MCX").asInteger()),
                             static_cast<std::int32_t>(row.field("REC_PAR").asInteger()),
                             guid};
    char data[32];
    std::snprintf(data, sizeof data, "%04d-%02d-%02dT00:00:00.000Z", entrada.dta.year, entrada.dta.month,
                  entrada.dta.day);
    items.push_back({{"rEC_MCX", entrada.mcx},
                     {"rEC_FIL", entrada.fil},
                     {"rEC_DTA", data},
                     {"rEC_GUID", guid},
                     {"rEC_PAR", entrada.par},
                     {"rEC_PER", entrada.per}});
    batch.entradas.push_back(entrada);
  }
  batch.json = nlohmann::json{{"items", {{"listHelper", {items.size()}}, {"items", items}}}}.dump();
  return batch;
}

struct Metodo {
  std::string nome;
  // The call's arguments for a customer.
  std::function<std::vector<std::string>(const erp_testing::DemoCustomer&)> argumentos;
  // The same method's own ERP statements, on `connection`.
  std::function<void(Connection& connection, const erp_testing::DemoCustomer&)> consultas;
};

}  // namespace

int main(int argc, char** argv) try {
  const auto arguments = parse(argc, argv);
  std::fprintf(stderr, "preparing the store...\n");
  bench::BenchStore store(arguments.store);
  constexpr std::int32_t kGuid = 987654;
  const auto batch = loteDeReceber(store.erp(), kGuid);

  const auto tipoInscricao = [](const erp_testing::DemoCustomer& c) {
    return std::vector<std::string>{c.tipo, c.inscricao};
  };
  const auto comFilial = [](const erp_testing::DemoCustomer& c) {
    return std::vector<std::string>{c.tipo, c.inscricao, "1"};
  };
  const auto oLote = [&](const erp_testing::DemoCustomer&) { return std::vector<std::string>{batch.json}; };
  // The receivable writes run their statements in one transaction, as the methods do.
  const auto emTransacao = [](Connection& connection, const auto& gravar) {
    platform::firebird::Transaction transaction(connection);
    Query query(connection);
    gravar(query);
    transaction.commit();
  };
  const std::vector<Metodo> metodos = {
      {"GetSaldoCategoriaFinanceira", comFilial,
       [](Connection& connection, const erp_testing::DemoCustomer& c) {
         Query filiais(connection);
         Query saldo(connection);
         erp::readFilterBranches(filiais, c.tipo, c.inscricao);
         erp::readCategoryBalance(saldo, c.tipo, c.inscricao);
       }},
      {"GetSaldoCategoriaFinanceiraFilial", comFilial,
       [](Connection& connection, const erp_testing::DemoCustomer& c) {
         Query filter(connection);
         Query filiais(connection);
         Query categoria(connection);
         erp::readFilterBranches(filter, c.tipo, c.inscricao);
         erp::readBranchBalances(filiais, erp::branchBalanceSql(c.tipo, c.inscricao));
         erp::readCategoryCredit(categoria, erp::categoryCreditSql(c.tipo, c.inscricao));
       }},
      {"GetSaldoCrediarioCliente", comFilial,
       [](Connection& connection, const erp_testing::DemoCustomer& c) {
         Query customer(connection);
         Query filiais(connection);
         erp::readCustomerReceivables(customer, c.tipo, c.inscricao);
         erp::readActiveBranches(filiais);
       }},
      {"GetCadCategoriaFinanceira", tipoInscricao,
       [](Connection& connection, const erp_testing::DemoCustomer& c) {
         Query query(connection);
         erp::readFinancialCategories(query, c.tipo, c.inscricao);
       }},
      {"GetChequeDevolvidoCliente", tipoInscricao,
       [](Connection& connection, const erp_testing::DemoCustomer& c) {
         Query query(connection);
         erp::readReturnedCheques(query, c.tipo, c.inscricao);
       }},
      {"SetReceberUpdateGuid", oLote,
       [&](Connection& connection, const erp_testing::DemoCustomer&) {
         emTransacao(connection, [&](Query& query) {
           for (const auto& entrada : batch.entradas) erp::writeReceivableGuid(query, entrada);
         });
       }},
      {"SetReceberRemoveGuid", oLote,
       [&](Connection& connection, const erp_testing::DemoCustomer&) {
         emTransacao(connection, [&](Query& query) {
           for (const auto& entrada : batch.entradas) erp::clearReceivableGuid(query, entrada.guid);
         });
       }},
  };

  Connection direct(store.erp());
  direct.open();
  bench::RestSession session(store.httpPort());
  const auto& customers = store.customers();

  // The floor under every method's "rest": a call of `korvo`, which touches
  // neither the ERP nor the log: the HTTP round trip and the hand-offs
  // between the network thread and a call thread.
  {
    std::vector<double> floor;
    for (int i = 0; i < 200; ++i) floor.push_back(millisecondsOf([&] { session.call("korvo", {}); }));
    std::printf("transport floor (korvo, median of %zu calls): %.3f ms\n", floor.size(), bench::percentile(floor, 50));
    std::printf("RESULT method-floor-ms:korvo %.3f\n", bench::percentile(floor, 50));
  }
  std::printf("goal: ratio <= 1.15 at the median\n");
  std::printf("%-36s %12s %12s %10s %8s %6s\n", "method (median of each)", "call ms", "ERP ms", "rest ms", "ratio",
              "calls");
  std::fflush(stdout);
  for (const auto& method : metodos) {
    if (!arguments.only.empty() && method.nome != arguments.only) continue;
    std::vector<double> chamadas;
    std::vector<double> consultas;
    // Warm both paths (plans, caches, the session's attachment) first.
    for (int i = 0; i < 3; ++i) {
      session.call(method.nome, method.argumentos(customers[0]));
      method.consultas(direct, customers[0]);
    }
    const auto started = Clock::now();
    const auto spent = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    for (int i = 0; i < arguments.iterations; ++i) {
      if (arguments.budgetSeconds > 0 && i >= kMinimumIterations && spent() > arguments.budgetSeconds) break;
      const auto& customer = customers[static_cast<std::size_t>(i) % customers.size()];
      const auto args = method.argumentos(customer);
      std::string answer;
      // Alternate which goes first, so neither always finds the caches warm.
      const auto call = [&] { chamadas.push_back(millisecondsOf([&] { answer = session.call(method.nome, args); })); };
      const auto queries = [&] { consultas.push_back(millisecondsOf([&] { method.consultas(direct, customer); })); };
      if (i % 2 == 0) {
        call();
        queries();
      } else {
        queries();
        call();
      }
      if (answer.empty() && method.nome.rfind("Get", 0) == 0) {
        throw std::runtime_error(method.nome + " answered empty text: see the log in the scratch folder");
      }
    }
    const double call = bench::percentile(chamadas, 50);
    const double erp = bench::percentile(consultas, 50);
    std::printf("%-36s %12.3f %12.3f %10.3f %8.3f %6zu\n", method.nome.c_str(), call, erp, call - erp, call / erp,
                chamadas.size());
    std::printf("RESULT method-vs-erp:%s %.3f\n", method.nome.c_str(), call / erp);
    std::printf("RESULT method-p50-ms:%s %.2f\n", method.nome.c_str(), call);
    std::fflush(stdout);  // a time-out later keeps this method's figures
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "korvo_methods_latency_bench: %s\n", error.what());
  return 1;
}
