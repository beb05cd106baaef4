// Ratios to an anchor measured in the same run. Timings on a shared
// machine drift from minute to minute; the quotient of two medians taken
// side by side in one process drifts far less, so that is what the
// benchmarks report. Each pair names a subject benchmark and its anchor;
// after the usual table, one line per pair gives the median CPU time per
// iteration of each (over the repetitions, --benchmark_repetitions=N) and
// their quotient.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct RatioPair {
  const char* subject;  // benchmark function name, as registered
  const char* anchor;
  const char* goal;     // printed beside the ratio, e.g. "<= 1.0"
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioPair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      cpu_[run.run_name.function_name].push_back(run.cpu_accumulated_time /
                                                 static_cast<double>(run.iterations));
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioPair& p : pairs_) {
      const auto s = cpu_.find(p.subject);
      const auto a = cpu_.find(p.anchor);
      if (s == cpu_.end() || a == cpu_.end()) continue;  // filtered out
      const double ms = median(s->second);
      const double ma = median(a->second);
      std::printf("RATIO %-40s / %-34s = %7.2f  (median CPU %.4g s / %.4g s over %zu/%zu runs; goal %s)\n",
                  p.subject, p.anchor, ms / ma, ms, ma, s->second.size(), a->second.size(), p.goal);
    }
    std::fflush(stdout);
  }

 private:
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }

  std::vector<RatioPair> pairs_;
  std::map<std::string, std::vector<double>> cpu_;
};

// The benchmark's main, reporting the given ratios after the table.
inline int run_with_ratios(int argc, char** argv, std::vector<RatioPair> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
