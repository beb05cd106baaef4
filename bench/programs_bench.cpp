// The programs as a user runs them, one process per iteration, beside `cat`
// of the same files. The in-process benchmarks (stations_bench, recon_bench)
// set the library call against read() of the bytes; this view adds what a
// run really costs: starting the process, loading it, opening and closing
// its files. Each iteration times the child alone, its user plus system CPU
// time as the kernel accounted it at exit, so the benchmark's own work
// (spawning, waiting, deleting the lists) stays out of the figure.
//
// Inputs: the full-size station table (15000 stations) and a 150000-record
// month, and the 2000-message dropsonde feed, generated once into a scratch
// directory that is the working directory of every child.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drop_feed.hpp"
#include "ratio.hpp"
#include "station_inputs.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The scratch directory with every input, made on first use and entered for
// the rest of the run; removed when the benchmark exits.
class Inputs {
 public:
  static const Inputs& get() {
    static const Inputs inputs;
    return inputs;
  }
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;
  ~Inputs() {
    std::error_code ignored;
    fs::current_path(home_, ignored);
    fs::remove_all(dir_, ignored);
  }

 private:
  Inputs()
      : home_(fs::current_path()),
        dir_(fs::temp_directory_path() / ("programs_bench_" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    bench::write_station_inputs(15000, 150000);
    bench::write_drop_feed(dir_);
  }
  fs::path home_;
  fs::path dir_;
};

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// Runs `argv` (argv[0] an absolute path) in the working directory with
// standard input, output and error on /dev/null and waits for it. Returns
// the child's user plus system CPU seconds, or a negative value when it
// could not be started or did not exit with status 0.
double run_child(const std::vector<const char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1.0;

  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One child per iteration, timed by its own CPU time; `before` runs ahead
// of each, untimed.
template <typename Before>
void time_program(benchmark::State& state, const std::vector<const char*>& argv, Before before) {
  Inputs::get();
  for (auto _ : state) {
    before();
    const double cpu = run_child(argv);
    if (cpu < 0.0) {
      state.SkipWithError((std::string(argv[0]) + " did not run to exit status 0").c_str());
      break;
    }
    state.SetIterationTime(cpu);
  }
}

void no_preparation() {}

// The program to time: the one built beside this benchmark, or another
// build of it named in the environment, to set two versions side by side
// (BENCH_STATIONLISTS, BENCH_RECONDECODE).
const char* program(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  return other != nullptr && *other != '\0' ? other : built;
}

void BM_stationlists_program(benchmark::State& state) {
  // The program refuses to overwrite its lists.
  time_program(state, {program("BENCH_STATIONLISTS", PROJ_STATIONLISTS)}, [] {
    for (const char* list : {"stnlist0012", "stnlist12", "stnlist00"}) fs::remove(list);
  });
}
BENCHMARK(BM_stationlists_program)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_cat_station_files(benchmark::State& state) {
  time_program(state, {"/bin/cat", "sonde.land.tbl", "ua_cur.dat"}, no_preparation);
}
BENCHMARK(BM_cat_station_files)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_recondecode_drop_program(benchmark::State& state) {
  time_program(
      state,
      {program("BENCH_RECONDECODE", PROJ_RECONDECODE), "drop", "feed.txt", "26", "8", "25", "2"},
      no_preparation);
}
BENCHMARK(BM_recondecode_drop_program)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_cat_feed(benchmark::State& state) {
  time_program(state, {"/bin/cat", "feed.txt"}, no_preparation);
}
BENCHMARK(BM_cat_feed)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"BM_stationlists_program", "BM_cat_station_files", "<= 4"},
                                 {"BM_recondecode_drop_program", "BM_cat_feed", "<= 10"}});
}
