#pragma once

// The contract of bench/run-all.sh: a benchmark prints on stdout, among its
// other output, one line per figure
//   RESULT <name> <value>
// where a ratio is measured against its reference in the same run.
//
// For Google Benchmark programs: runBenchmarks() runs what the command line
// selects with the usual console output, keeping the time per iteration of
// every repetition, then hands them to `report`, which prints RESULT lines.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvo::bench {

void printResult(const std::string& name, double value);

class RunTimes {
 public:
  enum class Clock { Real, Cpu };

  void add(const benchmark::BenchmarkReporter::Run& run);

  // Median over the repetitions of seconds per iteration. `name` is the
  // benchmark's function name with its arguments ("Function/0"), without
  // the repetition and timing suffixes; empty when it did not run (a filter
  // left it out, or it failed).
  std::optional<double> medianSeconds(const std::string& name, Clock clock) const;

  // RESULT `result` with medianSeconds(measured) / medianSeconds(reference),
  // when both ran; bench/run-all.sh reports a missing line.
  void printRatio(const std::string& result, const std::string& measured, const std::string& reference,
                  Clock clock) const;

 private:
  struct Times {
    std::vector<double> real;
    std::vector<double> cpu;
  };
  std::map<std::string, Times> times_;
};

// Returns the process's exit status: non-zero when a benchmark failed.
int runBenchmarks(int argc, char** argv, const std::function<void(const RunTimes&)>& report);

// One RESULT line of a run: RunTimes::printRatio's arguments.
struct Ratio {
  std::string result;
  std::string measured;
  std::string reference;
  RunTimes::Clock clock = RunTimes::Clock::Cpu;
};

// runBenchmarks() whose report is `ratios`, printed in order.
int runBenchmarks(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace korvo::bench
