// The SOAP client's records against pugixml's own work on the same documents,
// in one run:
//   writing SetCobranca's request, 100 boletos of 49 elements each, to text;
//   reading GetCobranca's answer, the same 100 boletos, from text.
// Each reports ns per document. On a shared machine compare the CPU column of
//   soap_records_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//                      --benchmark_report_aggregates_only=true
// The RESULT lines are medians of CPU time, ours over pugixml's half of the job
// alone (printing a finished tree of the request; parsing the answer into its
// own tree), for information and for comparing one build with another:
//   RESULT soap-write-vs-pugixml-print, soap-read-vs-pugixml-parse
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/results/results.h"
#include "platform/soap/soap_envelope.h"
#include "soap/servicoweb_registros.h"
#include "soap/xml_records.h"

namespace korvo::soap {
namespace {

constexpr int kBoletos = 100;
constexpr std::string_view kNamespace = "http://servicoweb.test/";

// The elements of one boleto (CobrancaKorvo), by kind; the reader matches them
// by name, so their order here does not matter.
constexpr std::string_view kNumbers[] = {
    "ID",           "Parcela",      "TotParcela", "Tolerancia", "MargemSuperior", "InicioNossoNumero", "FimNossoNumero",
    "DiasProtesto", "FormaProtesto"};
constexpr std::string_view kAmounts[] = {"Valor", "Multa", "Juro"};
constexpr std::string_view kDates[] = {"Emissao", "Vencto"};
constexpr std::string_view kTexts[] = {
    "Contrato",         "Documento",     "Nota",         "Nosso_Numero",   "Obs1",        "Obs2",
    "COL_RAZ",          "COL_INF",       "COL_END",      "COL_NRO",        "COL_BAI",     "COL_CEP",
    "COL_MUN_NOM",      "COL_MUN_EST",   "COL_EMA",      "COL_WEB",        "EMP_RAZ",     "EMP_INF",
    "EMP_END",          "EMP_NRO",       "EMP_BAI",      "EMP_CEP",        "EMP_MUN_NOM", "EMP_MUN_EST",
    "EMP_EMA",          "EMP_WEB",       "Banco",        "Agencia",        "DigAgencia",  "ContaCorrente",
    "DigContaCorrente", "CodigoCedente", "LayoutBoleto", "InstrucaoCaixa", "TipoCobranca"};

// GetCobranca's answer as the service sends it.
std::string cobrancaAnswer() {
  std::ostringstream body;
  body
      << R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
      << R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soap:Body><GetCobrancaResponse xmlns=")"
      << kNamespace << R"("><GetCobrancaResult>)";
  for (int n = 1; n <= kBoletos; ++n) {
    body << "<CobrancaKorvo>";
    for (auto name : kNumbers) body << '<' << name << '>' << n << "</" << name << '>';
    for (auto name : kAmounts) body << '<' << name << '>' << n << ".25</" << name << '>';
    for (auto name : kDates)
      body << '<' << name << ">2026-12-" << (n % 28 + 1 < 10 ? "0" : "") << n % 28 + 1 << "T10:20:30</" << name << '>';
    for (auto name : kTexts) body << '<' << name << ">texto " << n << " de cobrança &amp; cia</" << name << '>';
    body << "</CobrancaKorvo>";
  }
  body << "</GetCobrancaResult></GetCobrancaResponse></soap:Body></soap:Envelope>";
  return body.str();
}

ArrayOfCobrancaKorvo2 readBoletos(std::string_view answer) {
  const auto response = platform::soap::SoapResponse::read(answer, "GetCobranca");
  const auto result = platform::soap::childElement(response.element(), "GetCobrancaResult");
  return xml::readArray<ArrayOfCobrancaKorvo2>(result);
}

std::string writeRequest(const ArrayOfCobrancaKorvo2& boletos) {
  platform::soap::SoapRequest request(kNamespace, "SetCobranca");
  xml::writeArray(request.operation(), "Boletos", boletos);
  return request.text();
}

const std::string& answer() {
  static const std::string text = cobrancaAnswer();
  return text;
}

void WriteCobrancaRequest_Ours(benchmark::State& state) {
  const auto boletos = readBoletos(answer());
  if (boletos.size() != kBoletos) state.SkipWithError("the answer did not read as 100 boletos");
  for (auto _ : state) benchmark::DoNotOptimize(writeRequest(boletos));
}
BENCHMARK(WriteCobrancaRequest_Ours);

// pugixml printing the very tree our writer builds: the part of writing that is
// not ours.
void WriteCobrancaRequest_PugixmlPrintOnly(benchmark::State& state) {
  const auto text = writeRequest(readBoletos(answer()));
  pugi::xml_document tree;
  tree.load_buffer(text.data(), text.size());
  for (auto _ : state) {
    std::ostringstream out;
    tree.save(out, "", pugi::format_raw);
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(WriteCobrancaRequest_PugixmlPrintOnly);

void ReadCobrancaAnswer_Ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readBoletos(answer()));
}
BENCHMARK(ReadCobrancaAnswer_Ours);

void ReadCobrancaAnswer_PugixmlParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document tree;
    benchmark::DoNotOptimize(tree.load_buffer(answer().data(), answer().size()));
  }
}
BENCHMARK(ReadCobrancaAnswer_PugixmlParseOnly);

}  // namespace
}  // namespace korvo::soap

int main(int argc, char** argv) {
  return korvo::bench::runBenchmarks(
      argc, argv,
      {{"soap-write-vs-pugixml-print", "WriteCobrancaRequest_Ours", "WriteCobrancaRequest_PugixmlPrintOnly"},
       {"soap-read-vs-pugixml-parse", "ReadCobrancaAnswer_Ours", "ReadCobrancaAnswer_PugixmlParseOnly"}});
}
