// The one-pass reading of simple fields against the general walk of the
// layout: the station-list builder and the message decoders run on large
// generated inputs both ways, and every byte they write must agree. The
// inputs carry what moves the reading off its straight line: numbers
// ended early by a comma (later fields then start earlier), records
// shorter than their layout, a last record without its line-feed, page
// headers and unknown stations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "channel.hpp"
#include "records/records.hpp"
#include "test_support.hpp"
#include "recon/recon.hpp"
#include "simple_fields.hpp"
#include "stations/stations.hpp"

namespace {

using rec::testing::ScratchDir;
using rec::testing::slurp;
using rec::testing::spit;

std::string right(long v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// A station table and a month of reports, written as plain text.
void write_station_inputs(int stations, int records) {
  std::mt19937 rng(4711);
  std::string table;
  for (int i = 0; i < stations; ++i) {
    const long station = 10000 + (i * 7919L) % 89999;
    std::string row = "S0X       ";
    row[1] = static_cast<char>('0' + i % 10);
    row.append(right(station, 5)).append(40, ' ');
    row.append(right(static_cast<long>(rng() % 18001) - 9000, 5)).append(" ");
    row.append(right(static_cast<long>(rng() % 36001) - 18000, 6));
    if (i % 997 == 5) row.resize(60);  // the longitude missing: read as zero
    table += row + "\n";
  }
  spit("sonde.land.tbl", table);

  std::string report = "MONTHLY REPORT\n\nSTATION  NAME\n";
  for (int r = 0; r < records; ++r) {
    if (r % 5000 == 4999) report += "STATION  NAME   (NEXT PAGE)\n";
    long station = 10000 + ((records - r) * 7919L) % 89999;
    if (r % 701 == 0) station = 99999;  // not in the table
    if (r % 811 == 0) station = r % 2 == 0 ? 4711 : -42;  // a blank or a sign in the field
    std::string line = "  ";
    line.append(right(station, 5));
    std::string name(45, '.');
    if (r % 613 == 0) {
      // "12345," and then every later field one column to the left
      line = "  ";
      line.append(std::to_string(station)).append(",");
      name.resize(44);
    }
    line += name;
    const auto p00 = static_cast<unsigned>(rng() % 100), p12 = static_cast<unsigned>(rng() % 100);
    for (int k = 0; k < stations::kMarks; k += 2) {
      line += rng() % 100 < p00 ? 'X' : ' ';
      line += rng() % 100 < p12 ? 'X' : ' ';
    }
    if (r % 389 == 0) line.resize(80);  // marks cut short: blanks
    if (r % 389 == 1) line.resize(113);      // the last mark missing
    if (r % 389 == 2) line.append(30, 'X');  // past the 130 characters a line holds
    report += line + "\n";
  }
  report.append("  ").append(right(10000, 5)).append(45, ' ').append(62, 'X');  // no line-feed
  spit("ua_cur.dat", report);
}

// Everything the builder writes: its three lists and its standard output.
std::string run_stationlists(bool planned) {
  rec::detail::enable_planned_fields(planned);
  for (const char* list : {"stnlist0012", "stnlist12", "stnlist00"}) std::remove(list);
  std::fflush(stdout);
  const int saved = ::dup(1);
  std::FILE* out = std::fopen("stdout.txt", "w");
  ::dup2(::fileno(out), 1);
  stations::stationlists();
  rec::detail::ChannelTable::instance().flush(rec::kStdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::fclose(out);
  rec::detail::enable_planned_fields(true);
  std::string all;
  for (const char* file : {"stnlist0012", "stnlist12", "stnlist00", "stdout.txt"}) all.append(slurp(file)).append("|");
  return all;
}

TEST(PlannedFields, StationListsByteForByte) {
  ScratchDir dir;
  write_station_inputs(15000, 60000);
  const std::string general = run_stationlists(false);
  const std::string planned = run_stationlists(true);
  EXPECT_GT(general.size(), 100000u);
  EXPECT_NE(general.find("UNKNOWN STATION"), std::string::npos);
  EXPECT_TRUE(general == planned) << "outputs differ";
}

// The sample feeds of the whole-program tests, over and over, decoded to
// one file.
std::string run_decoder(recon::MessageKind kind, const std::string& feed, std::int32_t day, bool planned) {
  rec::detail::enable_planned_fields(planned);
  rec::open(recon::kMessageUnit, feed, "OLD");
  rec::open(31, "levels.txt", "UNKNOWN");
  recon::decode_messages(kind, 31, 26, 8, day, 2);
  rec::close(recon::kMessageUnit);
  rec::close(31);
  rec::detail::enable_planned_fields(true);
  const std::string levels = slurp("levels.txt");
  std::remove("levels.txt");
  return levels;
}

TEST(PlannedFields, MessageDecodersByteForByte) {
  struct Feed {
    recon::MessageKind kind;
    const char* sample;
    std::int32_t day;
  };
  const Feed feeds[] = {{recon::MessageKind::drop, "drop_three_messages", 25},
                        {recon::MessageKind::recco, "recco_two_bulletins", 29}};
  for (const Feed& f : feeds) {
    SCOPED_TRACE(f.sample);
    const std::string sample = slurp(std::string(PROJ_RECON_GOLDEN_DIR) + "/" + f.sample + "/input/messages.txt");
    ASSERT_FALSE(sample.empty());
    ScratchDir dir;
    std::string feed;
    for (int k = 0; k < 700; ++k) feed += sample;
    spit("feed.txt", feed);
    const std::string general = run_decoder(f.kind, "feed.txt", f.day, false);
    const std::string planned = run_decoder(f.kind, "feed.txt", f.day, true);
    EXPECT_GT(general.size(), 100000u);
    EXPECT_TRUE(general == planned) << "outputs differ";
  }
}

}  // namespace
