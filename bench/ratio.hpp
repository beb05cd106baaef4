// Ratios to an anchor measured in the same run. Timings on a shared
// machine drift from minute to minute; the quotient of two medians taken
// side by side in one process drifts far less, so that is what the
// benchmarks report. Each pair names a subject benchmark and its anchor;
// after the usual table, one line per pair gives the median CPU time per
// iteration of each (over the repetitions, --benchmark_repetitions=N) and
// their quotient. A benchmark that runs a whole program times the child
// process itself and reports that as manual time (->UseManualTime()); for
// those the line takes the manual figure, the child's CPU time, and says so.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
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
  explicit RatioReporter(std::vector<RatioPair> pairs)
      : ConsoleReporter(OO_Tabular), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      // With manual time the real-time slot holds what the benchmark timed
      // itself; the CPU slot would be this process's time around it.
      const bool manual = run.run_name.time_type == "manual_time";
      if (manual) child_cpu_.insert(name);
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        cpu_[name].push_back((manual ? run.real_accumulated_time : run.cpu_accumulated_time) /
                             static_cast<double>(run.iterations));
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        reported_median_[name] = {(manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                                      benchmark::GetTimeUnitMultiplier(run.time_unit),
                                  static_cast<std::size_t>(run.repetitions)};
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioPair& p : pairs_) {
      const auto s = median_of(p.subject);
      const auto a = median_of(p.anchor);
      if (s.second == 0 || a.second == 0) continue;  // filtered out
      std::printf(
          "RATIO %-34s / %-30s = %6.2f  (median %s %.4g s / %.4g s, %zu/%zu runs; goal %s)\n",
          p.subject, p.anchor, s.first / a.first, kind(p).c_str(), s.first, a.first, s.second,
          a.second, p.goal);
    }
    std::fflush(stdout);
  }

 private:
  // Median CPU seconds per iteration and the number of runs behind it;
  // with --benchmark_report_aggregates_only the reporter sees only the
  // library's own median.
  std::pair<double, std::size_t> median_of(const std::string& name) const {
    const auto it = cpu_.find(name);
    if (it != cpu_.end()) return {median(it->second), it->second.size()};
    const auto agg = reported_median_.find(name);
    if (agg != reported_median_.end()) return agg->second;
    return {0.0, 0};
  }
  // "CPU" for in-process figures, "child CPU" for whole-program ones, and
  // both in order when a pair mixes them.
  std::string kind(const RatioPair& p) const {
    const char* s = child_cpu_.count(p.subject) ? "child CPU" : "CPU";
    const char* a = child_cpu_.count(p.anchor) ? "child CPU" : "CPU";
    return std::string(s) == a ? std::string(s) : std::string(s) + " / " + a;
  }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }

  std::vector<RatioPair> pairs_;
  std::map<std::string, std::vector<double>> cpu_;
  std::map<std::string, std::pair<double, std::size_t>> reported_median_;
  std::set<std::string> child_cpu_;  // benchmarks that reported manual time
};

// The floor of any program that reads these files: read() of the same
// bytes into a 64 KiB buffer, as cat does. Returns the bytes read.
inline std::size_t read_floor(std::initializer_list<const char*> paths) {
  static char buffer[1 << 16];
  std::size_t total = 0;
  for (const char* path : paths) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return 0;
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(got);
    ::close(fd);
  }
  benchmark::DoNotOptimize(buffer);
  return total;
}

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
