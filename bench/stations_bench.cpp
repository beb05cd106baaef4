// Whole station-list builder run in-process on generated input: a station
// table of N rows and a monthly report of M records (15000 and 150000 is
// the full size). Comparing N = 1500 with N = 15000 shows whether the
// station lookup keeps the run linear in the report length. The full size
// is set beside its floor: read() of the same two files, and beside the
// reading and writing of its files alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "ratio.hpp"
#include "station_inputs.hpp"
#include "stations/stations.hpp"

namespace {

namespace fs = std::filesystem;

// A scratch directory holding the generated inputs, entered for the
// benchmark's lifetime.
struct InputDirectory {
  fs::path home = fs::current_path();
  fs::path dir;
  InputDirectory(int n, int records) {
    dir = fs::temp_directory_path() /
          ("stations_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n) + "_" + std::to_string(records));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    bench::write_station_inputs(n, records);
  }
  ~InputDirectory() {
    fs::current_path(home);
    fs::remove_all(dir);
  }
};

void BM_stationlists(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int records = state.range(1) > 0 ? static_cast<int>(state.range(1)) : n;
  const InputDirectory inputs(n, records);

  for (auto _ : state) {
    state.PauseTiming();
    for (const char* list : {"stnlist0012", "stnlist12", "stnlist00"}) fs::remove(list);
    state.ResumeTiming();
    stations::stationlists();
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.counters["list_bytes"] = static_cast<double>(
      fs::file_size("stnlist0012") + fs::file_size("stnlist12") + fs::file_size("stnlist00"));
}
BENCHMARK(BM_stationlists)->Args({1500, 0})->Args({15000, 0})->Unit(benchmark::kMillisecond);

// The full size: 15000 stations, a month of 150000 records.
void BM_stationlists_full(benchmark::State& state) {
  const InputDirectory inputs(15000, 150000);
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* list : {"stnlist0012", "stnlist12", "stnlist00"}) fs::remove(list);
    state.ResumeTiming();
    stations::stationlists();
  }
}
BENCHMARK(BM_stationlists_full)->Unit(benchmark::kMillisecond);

void BM_read_floor_full(benchmark::State& state) {
  const InputDirectory inputs(15000, 150000);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = bench::read_floor({"sonde.land.tbl", "ua_cur.dat"});
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_read_floor_full)->Unit(benchmark::kMillisecond);

// What the builder's own files cost with no work between: the two inputs
// read as above, then the three lists' bytes written into new files in
// blocks of the channels' size. The lists are three times the size of what
// `cat` writes to nowhere, and each is a file made and filled.
void BM_io_floor_full(benchmark::State& state) {
  const InputDirectory inputs(15000, 150000);
  static char block[1 << 16];
  std::memset(block, 'x', sizeof block);
  const char* const lists[] = {"stnlist0012", "stnlist12", "stnlist00"};
  std::size_t sizes[3] = {};
  stations::stationlists();
  for (int i = 0; i < 3; ++i) sizes[i] = static_cast<std::size_t>(fs::file_size(lists[i]));
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* list : lists) fs::remove(list);
    state.ResumeTiming();
    benchmark::DoNotOptimize(bench::read_floor({"sonde.land.tbl", "ua_cur.dat"}));
    for (int i = 0; i < 3; ++i) {
      const int fd = ::open(lists[i], O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) {
        state.SkipWithError("cannot make a list");
        return;
      }
      for (std::size_t left = sizes[i]; left > 0;) {
        const ssize_t put = ::write(fd, block, std::min(left, sizeof block));
        if (put <= 0) break;
        left -= static_cast<std::size_t>(put);
      }
      ::close(fd);
    }
  }
}
BENCHMARK(BM_io_floor_full)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"BM_stationlists_full", "BM_read_floor_full", "<= 4"},
                                 {"BM_stationlists_full", "BM_io_floor_full", "none"},
                                 {"BM_io_floor_full", "BM_read_floor_full", "none"}});
}
