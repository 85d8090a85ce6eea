// Lines per second of the log writer with an empty log file and with one of
// 1,000,000 bytes: the cost of a line must not grow with the file.
//   RESULT log-1mb-vs-empty <time per line into 1 MB / into an empty file>
//   RESULT log-1mb-vs-empty-cpu <the same in CPU time>
// The goal is on wall-clock time; the CPU figure, for information, leaves out
// the time spent waiting on the file system.
// On a shared machine run it with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true; the ratio takes the medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/results/results.h"
#include "util/log_korvo.h"

namespace {

namespace fs = std::filesystem;

// A message of the length a remote method's log lines have.
const std::string kMensagem = "TIntegrador --> GetCategoriaFinanceiraSaldo --> Inicio --> F 12345678901";

void LinhasPorSegundo(benchmark::State& state) {
  const auto inicial = static_cast<std::size_t>(state.range(0));
  auto pattern = (fs::temp_directory_path() / "korvo-log-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string directory = pattern + "/";
  std::optional<korvo::util::TLogKorvo> log;
  std::size_t escritas = 0;

  // Every 100 lines (about 10 kB) the writer is made anew and filled to the
  // starting size, so every measured line is added to a file of that size.
  // A writer's first line replaces the file; that line is always written
  // here, untimed, so that both sizes time appends alone.
  for (auto _ : state) {
    if (escritas % 100 == 0) {
      state.PauseTiming();
      log.emplace(directory, korvo::util::TEnumSistema::DavudizevuRazidiz);
      const std::string enchimento(250, 'x');
      std::size_t tamanho = 0;
      do {
        log->Registra(enchimento);
        tamanho += 275;
      } while (tamanho + 277 <= inicial);
      state.ResumeTiming();
    }
    log->Registra(kMensagem);
    ++escritas;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(escritas));
  log.reset();
  fs::remove_all(pattern);
}

BENCHMARK(LinhasPorSegundo)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  using korvo::bench::RunTimes;
  return korvo::bench::runBenchmarks(
      argc, argv,
      {{"log-1mb-vs-empty", "LinhasPorSegundo/1000000", "LinhasPorSegundo/0", RunTimes::Clock::Real},
       {"log-1mb-vs-empty-cpu", "LinhasPorSegundo/1000000", "LinhasPorSegundo/0", RunTimes::Clock::Cpu}});
}
