#include "stations/stations.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "records/records.hpp"

namespace stations {

namespace {

// Blank-padded to 14 characters as the report's name field is held; the
// record layer drops the trailing blanks when it opens the file.
const rec::FixedText<14> kReportName("ua_cur.dat");

bool index_less(const StationTable::IndexEntry& a, const StationTable::IndexEntry& b) {
  return a.station != b.station ? a.station < b.station : a.place < b.place;
}

// Writes the station's position in degrees, single precision, with the sign
// the table gave it.
void write_position(int unit, const StationTable& table, int place) {
  const float lat = static_cast<float>(table.rlatr[place]) / 100.0f;
  const float lon = static_cast<float>(table.rlonr[place]) / 100.0f;
  rec::write_list(unit, {lat, lon});
}

}  // namespace

bool StationTable::add(const rec::FixedText<3>& id, std::int32_t station, std::int32_t lat,
                       std::int32_t lon) {
  if (nstn >= kMaxStations) return false;
  name[nstn] = id;
  iwmo[nstn] = station;
  rlatr[nstn] = lat;
  rlonr[nstn] = lon;
  ++nstn;
  return true;
}

void StationTable::build_index() {
  slot_.fill(-1);
  for (int i = 0; i < nstn; ++i) {
    index_[i] = {iwmo[i], i};
    if (iwmo[i] >= kFirstSlot && iwmo[i] <= kLastSlot)
      slot_[static_cast<std::size_t>(iwmo[i] - kFirstSlot)] = static_cast<std::int16_t>(i);
  }
  nindex_ = nstn;
  std::sort(index_.begin(), index_.begin() + nindex_, index_less);
}

int StationTable::find(std::int32_t station) const {
  if (station >= kFirstSlot && station <= kLastSlot)
    return slot_[static_cast<std::size_t>(station - kFirstSlot)];
  // Entries of one station are ordered by place: the last of them is the
  // latest row, which wins over earlier rows of the same station.
  // A binary search whose steps are conditional moves rather than jumps:
  // with the report in no particular order, every jump would be a guess.
  // It ends on the last entry whose station is not above the one sought.
  if (nindex_ == 0) return -1;
  const IndexEntry* base = index_.data();
  for (std::size_t n = static_cast<std::size_t>(nindex_); n > 1;) {
    const std::size_t half = n / 2;
    base = station < base[half].station ? base : base + half;
    n -= half;
  }
  return base->station == station ? base->place : -1;
}

MarkCounts count_marks(std::span<const char, kMarks> marks) {
  MarkCounts counts;
  if constexpr (std::endian::native != std::endian::little) {
    for (int i = 0; i < kMarks; i += 2) {
      counts.n00 += marks[static_cast<std::size_t>(i)] == 'X' ? 1 : 0;
      counts.n12 += marks[static_cast<std::size_t>(i) + 1] == 'X' ? 1 : 0;
    }
    return counts;
  }
  // Eight marks a step, without a jump per mark (a month's random pattern
  // of soundings would mispredict half of them). A byte of the word is an
  // 'X' when it is zero after the xor; the low seven bits plus 0x7F carry
  // into the top bit exactly when they are not all zero, so the top bit of
  // (that | the byte) is clear only for a zero byte. Each byte lane of the
  // sum counts the hits at its place in the eight words (eight at most),
  // and the lanes are split by hour only at the end: the first byte of
  // each pair is the 00 UTC mark.
  constexpr std::uint64_t kX = 0x5858585858585858ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t kFirstOfPair = 0x00FF00FF00FF00FFULL;
  const auto hits = [](std::uint64_t word) {
    const std::uint64_t x = word ^ kX;
    return (~(((x & kLow7) + kLow7) | x) & ~kLow7) >> 7;
  };
  std::uint64_t lanes = 0;
  constexpr std::size_t kWhole = kMarks / 8 * 8;
  for (std::size_t i = 0; i < kWhole; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, marks.data() + i, 8);
    lanes += hits(word);
  }
  std::uint64_t last = 0;  // six marks and two zeros, which are no 'X'
  std::memcpy(&last, marks.data() + kWhole, kMarks - kWhole);
  lanes += hits(last);
  // Each hour's four 16-bit lanes added into the top one.
  counts.n00 = static_cast<int>(((lanes & kFirstOfPair) * 0x0001000100010001ULL) >> 48);
  counts.n12 = static_cast<int>((((lanes >> 8) & kFirstOfPair) * 0x0001000100010001ULL) >> 48);
  return counts;
}

int choose_list(MarkCounts counts) {
  const bool at00 = counts.n00 > kReliableAbove;
  const bool at12 = counts.n12 > kReliableAbove;
  if (at00 && at12) return kList0012Unit;
  if (at12) return kList12Unit;
  if (at00) return kList00Unit;
  return 0;
}

void read_station_table(int unit, StationTable& table) {
  rec::FixedText<3> id;
  std::int32_t station = 0;
  std::int32_t lat = 0;
  std::int32_t lon = 0;
  rec::PreparedRead row(kRowLayout, {id, station, lat, lon});
  while (table.nstn < kMaxStations) {
    // Read into fresh values so that a row the end of the file cuts short
    // leaves no half-filled place behind.
    id = rec::FixedText<3>();
    station = 0;
    lat = 0;
    lon = 0;
    if (row.read(unit, rec::kEndExit) == rec::kEndOfFile) break;
    table.add(id, station, lat, lon);
  }
  table.build_index();
}

void process_report(int unit, const StationTable& table) {
  rec::FixedText<130> line;
  rec::PreparedRead report_line(kReportLayout, {line});
  auto next = [&]() { return report_line.read(unit, rec::kEndExit) == 0; };
  std::int32_t station = 0;
  std::array<char, kMarks> marks{};
  rec::PreparedRead data(kDataLayout, {station, rec::Into::chars(marks)});

  // The first two records are title lines; the third is the first one
  // examined (usually the "STATION" column header).
  for (int i = 0; i < 3; ++i) {
    if (!next()) return;
  }
  for (;;) {
    // A column header starts each page; the record after it is data, even
    // when it is another header.
    if (line.view().substr(0, 7) == "STATION") {
      if (!next()) return;
    }
    station = 0;
    marks.fill('\0');
    data.read_text(line.view());
    const MarkCounts counts = count_marks(marks);
    // A station that made no sounding is passed over without a lookup.
    if (counts.n00 != 0 || counts.n12 != 0) {
      const int place = table.find(station);
      if (place < 0) {
        rec::write_list(rec::kStdout, {"UNKNOWN STATION: ", station});
      } else if (const int list = choose_list(counts); list != 0) {
        write_position(list, table, place);
      }
    }
    if (!next()) return;
  }
}

void stationlists() {
  // About 570 kB with its indexes: kept off the stack.
  auto table = std::make_unique<StationTable>();

  rec::open(kTableUnit, "sonde.land.tbl", "OLD");
  rec::open(kList0012Unit, "stnlist0012", "NEW");
  rec::open(kList12Unit, "stnlist12", "NEW");
  rec::open(kList00Unit, "stnlist00", "NEW");
  read_station_table(kTableUnit, *table);

  rec::open(kReportUnit, kReportName, "OLD");
  process_report(kReportUnit, *table);

  // Closing here rather than leaving it to the program end lets the builder
  // run again in the same process (the benchmark does): a report channel
  // left connected would keep its end-of-file flag.
  for (const int unit : {kTableUnit, kReportUnit, kList0012Unit, kList12Unit, kList00Unit}) {
    rec::close(unit);
  }
}

}  // namespace stations
