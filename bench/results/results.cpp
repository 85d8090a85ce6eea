/*
 * Runs Google Benchmark programs and turns their repetitions into RESULT lines. The reporter
 * passes finished repetitions to a RunTimes, which files seconds per iteration under the
 * benchmark's name. Only after the whole run does the report callback read medians from it and
 * print ratios. A failed benchmark does not stop the report; it changes the exit status.
 */
#include "bench/results/results.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace korvo::bench {
namespace {

// Keeps the times while the console shows the usual table.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: the RESULT lines must start their line.
  explicit KeepingReporter(RunTimes& times)
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), times_(times) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) {
        failed_ = true;
      } else if (run.run_type == Run::RT_Iteration) {
        // With repetitions the library also reports aggregates (mean, stddev) as runs; keeping
        // those would mix them into the samples.
        times_.add(run);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool failed() const { return failed_; }

 private:
  RunTimes& times_;
  bool failed_ = false;
};

// Needs at least one value, which RunTimes::add ensures by creating an entry only when it fills
// both lists. An even count averages the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void printResult(const std::string& name, double value) {
  std::printf("RESULT %s %.4g\n", name.c_str(), value);
  std::fflush(stdout);
}

void RunTimes::add(const benchmark::BenchmarkReporter::Run& run) {
  if (run.iterations <= 0) return;
  // The key leaves out the repetition suffix, so repetitions of "Function/0" gather in one list.
  auto name = run.run_name.function_name;
  if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
  const auto iterations = static_cast<double>(run.iterations);
  auto& times = times_[name];
  // Accumulated times cover the whole run: 2 s over 1000 iterations is kept as 0.002.
  times.real.push_back(run.real_accumulated_time / iterations);
  times.cpu.push_back(run.cpu_accumulated_time / iterations);
}

std::optional<double> RunTimes::medianSeconds(const std::string& name, Clock clock) const {
  const auto found = times_.find(name);
  if (found == times_.end()) return std::nullopt;
  return median(clock == Clock::Real ? found->second.real : found->second.cpu);
}

void RunTimes::printRatio(const std::string& result, const std::string& measured, const std::string& reference,
                          Clock clock) const {
  const auto numerator = medianSeconds(measured, clock);
  const auto denominator = medianSeconds(reference, clock);
  // A zero reference time also ends here, before the division.
  if (!numerator || !denominator || *denominator <= 0) {
    std::fprintf(stderr, "no RESULT %s: %s or %s did not run\n", result.c_str(), measured.c_str(), reference.c_str());
    return;
  }
  printResult(result, *numerator / *denominator);
}

int runBenchmarks(int argc, char** argv, const std::function<void(const RunTimes&)>& report) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so a leftover argument stops the program before
  // anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RunTimes times;
  KeepingReporter reporter(times);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  report(times);
  return reporter.failed() ? 1 : 0;
}

int runBenchmarks(int argc, char** argv, const std::vector<Ratio>& ratios) {
  return runBenchmarks(argc, argv, [&ratios](const RunTimes& times) {
    for (const auto& ratio : ratios) times.printRatio(ratio.result, ratio.measured, ratio.reference, ratio.clock);
  });
}

}  // namespace korvo::bench
