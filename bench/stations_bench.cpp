// Whole station-list builder run in-process on generated input: a station
// table of N rows and a monthly report of M records (15000 and 150000 is
// the full size). Comparing N = 1500 with N = 15000 shows whether the
// station lookup keeps the run linear in the report length. The full size
// is set beside its floor: read() of the same two files.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "ratio.hpp"
#include "records/fixed_text.hpp"
#include "records/records.hpp"
#include "stations/stations.hpp"

namespace {

namespace fs = std::filesystem;

// Writes "sonde.land.tbl" for `n` stations and "ua_cur.dat" of `records`
// report records (cycling through the stations) into the current directory
// through the record layer, with the layouts the program reads.
void write_inputs(int n, int records) {
  std::mt19937 rng(20260811);
  rec::open(11, "sonde.land.tbl", "NEW");
  const rec::FixedText<3> id("GEN");
  for (int i = 0; i < n; ++i) {
    // Station numbers shuffled against file order so the lookup cannot rely
    // on a sorted table.
    const std::int32_t station = 10000 + static_cast<std::int32_t>((i * 7919L) % 89999);
    const std::int32_t lat = static_cast<std::int32_t>(rng() % 18001) - 9000;
    const std::int32_t lon = static_cast<std::int32_t>(rng() % 36001) - 18000;
    rec::write(11, stations::kRowLayout, {id, station, lat, lon});
  }
  rec::close(11);

  rec::open(12, "ua_cur.dat", "NEW");
  rec::write(12, "(A)", {"MONTHLY UPPER-AIR RECEIPT REPORT (GENERATED)"});
  rec::write(12, "(A)", {""});
  rec::write(12, "(A)", {"STATION  NAME"});
  std::array<char, stations::kMarks> marks{};
  for (int r = 0; r < records; ++r) {
    const int i = r % n;
    const std::int32_t station = 10000 + static_cast<std::int32_t>((((n - 1 - i) * 7919L)) % 89999);
    // Each station its own reliability at each hour, so all three lists fill.
    const auto p00 = static_cast<unsigned>(rng() % 100);
    const auto p12 = static_cast<unsigned>(rng() % 100);
    for (int k = 0; k < stations::kMarks; k += 2) {
      marks[k] = rng() % 100 < p00 ? 'X' : ' ';
      marks[k + 1] = rng() % 100 < p12 ? 'X' : ' ';
    }
    rec::write(12, "(2X,I5,45X,62A1)", {station, rec::Item::chars({marks.data(), marks.size()})});
  }
  rec::close(12);
}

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
    write_inputs(n, records);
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

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, {{"BM_stationlists_full", "BM_read_floor_full", "<= 4"}});
}
