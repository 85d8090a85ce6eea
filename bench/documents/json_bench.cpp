// Our documents against nlohmann-json on the same structures, in one run:
//   writing a category answer with one customer and 50 branches;
//   reading a cloud answer with 50 balance entries.
// Each reports ns per document. On a shared machine compare the CPU column of
//   cloud_json_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
// The RESULT lines are medians of CPU time, ours over nlohmann-json doing the
// same job (record to text; text to record):
//   RESULT json-write-vs-nlohmann, json-read-vs-nlohmann
// and, for information, over nlohmann-json's half of it alone (dumping a tree
// already built; parsing into its own tree):
//   RESULT json-write-vs-nlohmann-dump-only, json-read-vs-nlohmann-parse-only
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/results/results.h"
#include "documents/categoria_financeira_result.h"
#include "documents/categoria_financeira_root.h"

namespace korvo::documents {
namespace {

using Json = nlohmann::json;

constexpr int kBranches = 50;

Money amount(int i, int salt) { return Money::fromUnits(static_cast<std::int64_t>(i) * 1'234'567 + salt * 2'500); }

TCategoriaFinanceiraRootClass categoryAnswer() {
  TCategoriaFinanceiraRootClass root;
  auto& categoria = root.FCategoriaFinanceira.emplace_back();
  categoria.FCTF_APE = "S";
  categoria.FCTF_COD = 3;
  categoria.FCTF_DIA = 5;
  categoria.FCTF_LIM = Money::parse("2500");
  categoria.FCTF_NOM = "CLIENTE OURO";
  auto& customer = root.FCliente.emplace_back();
  customer.FCOL_INF = "123.456.789-00";
  customer.FCOL_TIP = "F";
  customer.FCheque = amount(7, 1);
  customer.FReceber = amount(11, 2);
  customer.FDiasVencimento = 12;
  customer.FCrediarioVencido = amount(3, 3);
  for (int i = 1; i <= kBranches; ++i) customer.FFilial.push_back({amount(i, 1), amount(i, 2), i, amount(i, 3)});
  return root;
}

double asDouble(Money value) { return value.toDouble(); }

Json categoryAnswerAsNlohmann(const TCategoriaFinanceiraRootClass& root) {
  Json categorias = Json::array();
  for (const auto& c : root.FCategoriaFinanceira) {
    categorias.push_back({{"cTF_APE", c.FCTF_APE},
                          {"cTF_BCS", c.FCTF_BCS},
                          {"cTF_CKD", c.FCTF_CKD},
                          {"cTF_CKL", c.FCTF_CKL},
                          {"cTF_COD", c.FCTF_COD},
                          {"cTF_DIA", c.FCTF_DIA},
                          {"cTF_LCC", c.FCTF_LCC},
                          {"cTF_LCR", c.FCTF_LCR},
                          {"cTF_LCVC", c.FCTF_LCVC},
                          {"cTF_LIM", asDouble(c.FCTF_LIM)},
                          {"cTF_NOM", c.FCTF_NOM},
                          {"cTF_PAD", c.FCTF_PAD}});
  }
  Json clientes = Json::array();
  for (const auto& c : root.FCliente) {
    Json filiais = Json::array();
    for (const auto& f : c.FFilial) {
      filiais.push_back({{"cheque", asDouble(f.FCheque)},
                         {"receber", asDouble(f.FReceber)},
                         {"fIL_COD", f.FFIL_COD},
                         {"consignado", asDouble(f.FConsignado)}});
    }
    clientes.push_back({{"cheque", asDouble(c.FCheque)},
                        {"cOL_INF", c.FCOL_INF},
                        {"cOL_TIP", c.FCOL_TIP},
                        {"consignado", asDouble(c.FConsignado)},
                        {"receber", asDouble(c.FReceber)},
                        {"diasVencimento", c.FDiasVencimento},
                        {"filial", std::move(filiais)},
                        {"crediarioVencido", asDouble(c.FCrediarioVencido)},
                        {"crediarioAVencer", asDouble(c.FCrediarioAVencer)},
                        {"crediarioEmitido", asDouble(c.FCrediarioEmitido)},
                        {"crediarioPago", asDouble(c.FCrediarioPago)},
                        {"pagamentoLocal", asDouble(c.FPagamentoLocal)}});
  }
  return {{"categoriaFinanceira", std::move(categorias)}, {"cliente", std::move(clientes)}};
}

std::string cloudAnswerText() {
  TCategoriaFinSaldoRootClass saldo;
  saldo.FDiasVencimento = 12;
  saldo.FCrediarioVencido = amount(3, 1);
  saldo.FCrediarioAVencer = amount(4, 2);
  saldo.FCrediarioEmitido = amount(5, 3);
  saldo.FCrediarioPago = amount(6, 4);
  saldo.FPagamentoLocal = amount(1, 1);
  for (int i = 1; i <= kBranches; ++i) {
    saldo.FCategoriaFinanceira.push_back({amount(i, 1), amount(i, 2), amount(i, 3), i});
  }
  return saldo.ToJsonString();
}

Money moneyOf(const Json& value) { return Money::parse(value.dump()); }

TCategoriaFinSaldoRootClass cloudAnswerFromNlohmann(const Json& json) {
  TCategoriaFinSaldoRootClass saldo;
  saldo.FDiasVencimento = json.at("diasVencimento").get<std::int32_t>();
  saldo.FCrediarioVencido = moneyOf(json.at("crediarioVencido"));
  saldo.FCrediarioAVencer = moneyOf(json.at("crediarioAVencer"));
  saldo.FCrediarioEmitido = moneyOf(json.at("crediarioEmitido"));
  saldo.FCrediarioPago = moneyOf(json.at("crediarioPago"));
  saldo.FPagamentoLocal = moneyOf(json.at("pagamentoLocal"));
  for (const auto& entry : json.at("categoriaFinanceira")) {
    saldo.FCategoriaFinanceira.push_back({moneyOf(entry.at("saldoReceber")), moneyOf(entry.at("saldoCheque")),
                                          moneyOf(entry.at("saldoConsignado")),
                                          entry.at("filial").get<std::int32_t>()});
  }
  return saldo;
}

void WriteCategoryAnswer_Ours(benchmark::State& state) {
  const auto root = categoryAnswer();
  for (auto _ : state) benchmark::DoNotOptimize(root.ToJsonString());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * root.ToJsonString().size()));
}
BENCHMARK(WriteCategoryAnswer_Ours);

void WriteCategoryAnswer_NlohmannDumpOnly(benchmark::State& state) {
  const auto json = categoryAnswerAsNlohmann(categoryAnswer());
  for (auto _ : state) benchmark::DoNotOptimize(json.dump());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.dump().size()));
}
BENCHMARK(WriteCategoryAnswer_NlohmannDumpOnly);

void WriteCategoryAnswer_NlohmannBuildAndDump(benchmark::State& state) {
  const auto root = categoryAnswer();
  for (auto _ : state) benchmark::DoNotOptimize(categoryAnswerAsNlohmann(root).dump());
}
BENCHMARK(WriteCategoryAnswer_NlohmannBuildAndDump);

void ReadCloudAnswer_Ours(benchmark::State& state) {
  const auto text = cloudAnswerText();
  for (auto _ : state) benchmark::DoNotOptimize(TCategoriaFinSaldoRootClass::FromJsonString(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadCloudAnswer_Ours);

void ReadCloudAnswer_NlohmannParseOnly(benchmark::State& state) {
  const auto text = cloudAnswerText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadCloudAnswer_NlohmannParseOnly);

void ReadCloudAnswer_NlohmannParseAndExtract(benchmark::State& state) {
  const auto text = cloudAnswerText();
  if (!(cloudAnswerFromNlohmann(Json::parse(text)) == TCategoriaFinSaldoRootClass::FromJsonString(text))) {
    state.SkipWithError("the two readers disagree");
  }
  for (auto _ : state) benchmark::DoNotOptimize(cloudAnswerFromNlohmann(Json::parse(text)));
}
BENCHMARK(ReadCloudAnswer_NlohmannParseAndExtract);

}  // namespace
}  // namespace korvo::documents

int main(int argc, char** argv) {
  const std::string write = "WriteCategoryAnswer_";
  const std::string read = "ReadCloudAnswer_";
  return korvo::bench::runBenchmarks(argc, argv,
                                     {{"json-write-vs-nlohmann", write + "Ours", write + "NlohmannBuildAndDump"},
                                      {"json-read-vs-nlohmann", read + "Ours", read + "NlohmannParseAndExtract"},
                                      {"json-write-vs-nlohmann-dump-only", write + "Ours", write + "NlohmannDumpOnly"},
                                      {"json-read-vs-nlohmann-parse-only", read + "Ours", read + "NlohmannParseOnly"}});
}
