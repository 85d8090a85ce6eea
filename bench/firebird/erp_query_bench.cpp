// One customer's category balance query (the ERP part of the balance method)
// through our layer and through a bare loop over the client library, on the
// same server and database, in one run.
//
// The database: KORVO_BENCH_ERP_DATABASE names one already filled by
// erp_demo_generate (host/port:path; the full-scale set for published
// figures); otherwise a scratch database is filled at KORVO_BENCH_ERP_SCALE
// (default 0.05 of the full set) and dropped at the end.
//
// Prints, from the medians of the repetitions' wall-clock times:
//   RESULT erp-layer-vs-bare:busiest <our layer / bare client>  (customer 1)
//   RESULT erp-layer-vs-bare:ordinary <our layer / bare client>
// and, for information, the same in this process's CPU time, which leaves out
// the server's work and the waiting for it:
//   RESULT erp-layer-vs-bare-cpu:busiest, erp-layer-vs-bare-cpu:ordinary

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/firebird/demo_store.h"
#include "bench/results/results.h"
#include "erp/erp_sql.h"
#include "platform/firebird/query.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"

namespace {

using korvo::platform::firebird::Connection;
using korvo::platform::firebird::ConnectionOptions;
using korvo::platform::firebird::Query;

struct BenchDatabase {
  korvo::bench::DemoStore store;
  // [0]: customer 1, the busiest; [1]: a customer with a few movements.
  std::string sql[2];
  const ConnectionOptions& options = store.options;

  BenchDatabase() {
    Connection connection(options);
    Query size(connection);
    size.setSql("select count(*) as N from COLABORADOR");
    size.open();
    std::int64_t codes[2] = {1, size.field("N").asInteger() / 2};
    for (int i = 0; i < 2; ++i) {
      auto customer = korvo::erp_testing::demoCustomer(connection, codes[i]);
      sql[i] = korvo::erp::categoryBalanceSql(customer.tipo, customer.inscricao);
    }
  }
};

BenchDatabase& benchDatabase() {
  static BenchDatabase database;
  return database;
}

void BM_CategoryBalance_OurLayer(benchmark::State& state) {
  auto& bench = benchDatabase();
  const auto& sql = bench.sql[state.range(0)];
  Connection connection(bench.options);
  connection.open();
  std::int64_t checksum = 0;
  for (auto _ : state) {
    // As a remote method does it: a statement made, given its text, opened, read.
    Query query(connection);
    query.setSql(sql);
    query.open();
    auto total = query.field("RECEBER").asMoney() + query.field("CHEQUE").asMoney() +
                 query.field("CONSIGNADO").asMoney() + query.field("CTF_LIM").asMoney();
    checksum +=
        total.units() + query.field("CTF_COD").asInteger() + query.field("CTF_DIA").asInteger() +
        static_cast<std::int64_t>(query.field("CTF_NOM").asText().size() + query.field("CTF_CKL").asText().size());
    benchmark::DoNotOptimize(checksum);
  }
  state.counters["checksum"] = static_cast<double>(checksum / static_cast<std::int64_t>(state.iterations()));
}

// The same work written straight against the client library: no named
// parameters, no text conversion, no row store; the same transaction settings.
class BareClient {
 public:
  explicit BareClient(const ConnectionOptions& options)
      : master_(Firebird::fb_get_master_interface()), status_(master_->getStatus()) {
    auto* util = master_->getUtilInterface();
    auto* dpb = util->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status_, isc_dpb_user_name, options.userName.c_str());
    dpb->insertString(&status_, isc_dpb_password, options.password.c_str());
    dpb->insertString(&status_, isc_dpb_sql_role_name, options.roleName.c_str());
    dpb->insertInt(&status_, isc_dpb_sql_dialect, 3);
    dpb->insertString(&status_, isc_dpb_config, "Providers=Remote,Loopback");
    auto* provider = master_->getDispatcher();
    attachment_ = provider->attachDatabase(&status_, options.database.c_str(), dpb->getBufferLength(&status_),
                                           dpb->getBuffer(&status_));
    check();
    provider->release();
    dpb->dispose();
    tpb_ = util->getXpbBuilder(&status_, Firebird::IXpbBuilder::TPB, nullptr, 0);
    tpb_->insertTag(&status_, isc_tpb_write);
    tpb_->insertTag(&status_, isc_tpb_read_committed);
    tpb_->insertTag(&status_, isc_tpb_rec_version);
    tpb_->insertTag(&status_, isc_tpb_wait);
    check();
  }
  ~BareClient() {
    tpb_->dispose();
    attachment_->detach(&status_);
    status_.dispose();
  }
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  std::int64_t run(const std::string& sql) {
    auto* transaction =
        attachment_->startTransaction(&status_, tpb_->getBufferLength(&status_), tpb_->getBuffer(&status_));
    check();
    auto* statement = attachment_->prepare(&status_, transaction, static_cast<unsigned>(sql.size()), sql.c_str(), 3,
                                           Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    check();
    auto* metadata = statement->getOutputMetadata(&status_);
    auto* cursor = statement->openCursor(&status_, transaction, nullptr, nullptr, metadata, 0);
    check();
    std::string buffer(metadata->getMessageLength(&status_), '\0');
    std::int64_t checksum = 0;
    if (cursor->fetchNext(&status_, buffer.data()) == Firebird::IStatus::RESULT_OK) {
      for (const char* name : {"RECEBER", "CHEQUE", "CONSIGNADO", "CTF_LIM", "CTF_COD", "CTF_DIA"}) {
        checksum += integerColumn(metadata, buffer, name);
      }
      checksum += static_cast<std::int64_t>(textColumn(metadata, buffer, "CTF_NOM").size() +
                                            textColumn(metadata, buffer, "CTF_CKL").size());
    }
    while (cursor->fetchNext(&status_, buffer.data()) == Firebird::IStatus::RESULT_OK) {
    }
    check();
    cursor->close(&status_);
    metadata->release();
    statement->free(&status_);
    transaction->commit(&status_);
    check();
    return checksum;
  }

 private:
  void check() {
    if (status_.getState() & Firebird::IStatus::STATE_ERRORS) {
      char text[1024];
      master_->getUtilInterface()->formatStatus(text, sizeof text, &status_);
      throw std::runtime_error(text);
    }
  }

  unsigned column(Firebird::IMessageMetadata* metadata, const char* name) {
    for (unsigned i = 0; i < metadata->getCount(&status_); ++i) {
      if (std::strcmp(metadata->getAlias(&status_, i), name) == 0) return i;
    }
    throw std::runtime_error(name);
  }

  std::int64_t integerColumn(Firebird::IMessageMetadata* metadata, const std::string& buffer, const char* name) {
    auto i = column(metadata, name);
    std::int16_t null = 0;
    std::memcpy(&null, buffer.data() + metadata->getNullOffset(&status_, i), sizeof null);
    if (null) return 0;
    const char* at = buffer.data() + metadata->getOffset(&status_, i);
    std::int64_t value = 0;
    switch (metadata->getType(&status_, i) & ~1u) {
      case SQL_SHORT: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        value = v;
        break;
      }
      case SQL_LONG: {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        value = v;
        break;
      }
      default:
        std::memcpy(&value, at, sizeof value);
    }
    // Our layer's money has four decimals.
    for (int scale = metadata->getScale(&status_, i); scale > -4; --scale) value *= 10;
    return metadata->getScale(&status_, i) == 0 ? value / 10000 : value;
  }

  std::string textColumn(Firebird::IMessageMetadata* metadata, const std::string& buffer, const char* name) {
    auto i = column(metadata, name);
    const char* at = buffer.data() + metadata->getOffset(&status_, i);
    if ((metadata->getType(&status_, i) & ~1u) == SQL_VARYING) {
      std::uint16_t length = 0;
      std::memcpy(&length, at, sizeof length);
      return std::string(at + sizeof length, length);
    }
    return std::string(at, metadata->getLength(&status_, i));
  }

  Firebird::IMaster* master_;
  Firebird::CheckStatusWrapper status_;
  Firebird::IAttachment* attachment_ = nullptr;
  Firebird::IXpbBuilder* tpb_ = nullptr;
};

void BM_CategoryBalance_BareClient(benchmark::State& state) {
  auto& bench = benchDatabase();
  const auto& sql = bench.sql[state.range(0)];
  BareClient client(bench.options);
  std::int64_t checksum = 0;
  for (auto _ : state) {
    checksum += client.run(sql);
    benchmark::DoNotOptimize(checksum);
  }
  state.counters["checksum"] = static_cast<double>(checksum / static_cast<std::int64_t>(state.iterations()));
}

// Run with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// on a shared machine, so that both meet the same load: their times are
// mostly the server's, which a busy machine spreads widely.
// Argument 0: the busiest customer; 1: an ordinary one.
BENCHMARK(BM_CategoryBalance_BareClient)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CategoryBalance_OurLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using korvo::bench::RunTimes;
  const std::string ours = "BM_CategoryBalance_OurLayer/";
  const std::string bare = "BM_CategoryBalance_BareClient/";
  return korvo::bench::runBenchmarks(
      argc, argv,
      {{"erp-layer-vs-bare:busiest", ours + "0", bare + "0", RunTimes::Clock::Real},
       {"erp-layer-vs-bare:ordinary", ours + "1", bare + "1", RunTimes::Clock::Real},
       {"erp-layer-vs-bare-cpu:busiest", ours + "0", bare + "0", RunTimes::Clock::Cpu},
       {"erp-layer-vs-bare-cpu:ordinary", ours + "1", bare + "1", RunTimes::Clock::Cpu}});
}
