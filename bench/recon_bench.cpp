// Cost of decoding: one temperature group, and a whole dropsonde message
// (parts A and B, remark, 31313 and 51515; 17 levels kept, stamped, sorted
// and written) read from a file and written to a scratch file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "drop_feed.hpp"
#include "ratio.hpp"
#include "recon/recon.hpp"
#include "records/records.hpp"

namespace {

// The line is built once outside the loop, so only the temdew call on its view is timed; t and rh
// go through DoNotOptimize after each call so what the call leaves in them counts as used and the
// call cannot be dropped.
void BM_temdew(benchmark::State& state) {
  const recon::Line line("99010 27458 00510");
  float t = 0.0f, rh = 0.0f;
  for (auto _ : state) {
    recon::temdew(line.view(), 7, 1010.0f, t, rh);
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(rh);
  }
}
BENCHMARK(BM_temdew);

// One dropsonde message, one string per record; BM_drop_message writes it out with the "(a)"
// layout before timing starts.
constexpr std::string_view kMessage[] = {
    "UZNT13 KNHC 010041",
    "XXAA  51007 99253 70850 13004 99010 27458 00510 00062 26860 02010",
    "92740 25259 05515 85475 22456 05515 70105 13061 17014 88999 77999",
    "31313 09608 82330",
    "61616 NOAA2 0913A KAREN OB 10",
    "62626 SPL 2535N08827W 2330 DLM WND 15515 010701 WL150 07511 083 =",
    "XXBB  51008 99253 70850 13004 00010 27458 11850 22456 22700 13061",
    "33650 09458",
    "21212 00010 00510 11985 05515 22850 05515 33700 17014 44650 17516",
    "31313 09608 82330",
    "51515 10164 00064 10190 00062 10190 85475",
    "61616 NOAA2 0913A KAREN OB 10",
    "62626 SPL 2535N08827W 2330 =",
};

// The message file is written once through unit 30. Each iteration then reopens it as "OLD" on the
// message unit and the records file as "UNKNOWN" on unit 31. Closing both at the end of the pass
// makes the next open start again from the first line, so every iteration decodes the same bytes.
void BM_drop_message(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "recon_bench";
  std::filesystem::create_directories(dir);
  const std::string messages = (dir / "message.txt").string();
  const std::string records = (dir / "records.txt").string();
  rec::open(30, messages, "UNKNOWN");
  for (std::string_view l : kMessage) rec::write(30, "(a)", {l});
  rec::close(30);
  for (auto _ : state) {
    rec::open(recon::kMessageUnit, messages, "OLD");
    rec::open(31, records, "UNKNOWN");
    recon::decode_messages(recon::MessageKind::drop, 31, 26, 8, 25, 2);
    rec::close(recon::kMessageUnit);
    rec::close(31);
  }
  // Read after the loop so the decoded data stays observable.
  benchmark::DoNotOptimize(recon::dropdata().n);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_drop_message);

// The process id in the name keeps two benchmark processes running at once out of each other's
// files.
std::filesystem::path scratch_dir() {
  auto dir = std::filesystem::temp_directory_path() / ("recon_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The same open, decode and close cycle as BM_drop_message, over the 2001-message feed that the
// whole-program benchmark also decodes.
void BM_drop_feed_2000(benchmark::State& state) {
  const auto dir = scratch_dir();
  const std::string feed = bench::write_drop_feed(dir);
  const std::string records = (dir / "records.txt").string();
  for (auto _ : state) {
    rec::open(recon::kMessageUnit, feed, "OLD");
    rec::open(31, records, "UNKNOWN");
    recon::decode_messages(recon::MessageKind::drop, 31, 26, 8, 25, 2);
    rec::close(recon::kMessageUnit);
    rec::close(31);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_drop_feed_2000)->Unit(benchmark::kMillisecond);

void BM_read_floor_feed_2000(benchmark::State& state) {
  const auto dir = scratch_dir();
  const std::string feed = bench::write_drop_feed(dir);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = bench::read_floor({feed.c_str()});
  // The bytes of the last pass times the iteration count give the reported read rate.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_read_floor_feed_2000)->Unit(benchmark::kMillisecond);

}  // namespace

// The decode of the feed over plain read() of the same feed, with goal "<= 10".
int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, {{"BM_drop_feed_2000", "BM_read_floor_feed_2000", "<= 10"}});
}
