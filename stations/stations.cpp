#include "stations/stations.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "records/records.hpp"

namespace stations {

namespace {

// Blank-padded to 14 characters as the report's name field is held; the
// record layer drops the trailing blanks when it opens the file.
const rec::FixedText<14> kReportName("ua_cur.dat");

// The columns the data layout reads: 2X, I5, 45X and the marks.
constexpr std::size_t kMarksColumn = 2 + 5 + 45;
constexpr std::size_t kDataReach = kMarksColumn + kMarks;

// The number a field of nothing but digits spells; false for any other
// field (blanks, a sign), which the layout's statement reads.
bool all_digits(std::string_view field, std::uint32_t& number) {
  std::uint32_t n = 0;
  for (const char c : field) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return false;
    n = n * 10 + digit;
  }
  number = n;
  return true;
}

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
  nindex_ = 0;
  for (int i = 0; i < nstn; ++i) {
    if (iwmo[i] >= kFirstSlot && iwmo[i] <= kLastSlot) {
      slot_[static_cast<std::size_t>(iwmo[i] - kFirstSlot)] = static_cast<std::int16_t>(i);
    } else {
      index_[static_cast<std::size_t>(nindex_++)] = {iwmo[i], i};
    }
  }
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
#if defined(__SSE2__)
  // Sixteen marks a compare, without a jump per mark (a month's random
  // pattern of soundings would mispredict half of them). Each byte lane
  // adds up the hits at its place in four loads of sixteen marks; the last
  // load starts two marks early to stay within the 62, and its first two
  // lanes, marks already counted, are masked off. Even lanes are the 00 UTC
  // marks, odd ones the 12 UTC marks; each set is summed across its lanes.
  static_assert(kMarks == 62, "four loads of sixteen marks, the last two marks early");
  const auto load = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks.data() + at));
  };
  const __m128i x = _mm_set1_epi8('X');
  const __m128i one = _mm_set1_epi8(1);
  const __m128i last_one = _mm_set_epi8(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0);
  __m128i lanes = _mm_and_si128(_mm_cmpeq_epi8(load(0), x), one);
  lanes = _mm_add_epi8(lanes, _mm_and_si128(_mm_cmpeq_epi8(load(16), x), one));
  lanes = _mm_add_epi8(lanes, _mm_and_si128(_mm_cmpeq_epi8(load(32), x), one));
  // Lanes 0 and 1 of this load are marks 46 and 47: its even lanes are still
  // the even marks.
  lanes = _mm_add_epi8(lanes, _mm_and_si128(_mm_cmpeq_epi8(load(46), x), last_one));
  const __m128i zero = _mm_setzero_si128();
  const __m128i even = _mm_sad_epu8(_mm_and_si128(lanes, _mm_set1_epi16(0x00FF)), zero);
  const __m128i odd = _mm_sad_epu8(_mm_srli_epi16(lanes, 8), zero);
  counts.n00 = _mm_cvtsi128_si32(even) + _mm_extract_epi16(even, 4);
  counts.n12 = _mm_cvtsi128_si32(odd) + _mm_extract_epi16(odd, 4);
  return counts;
#else
  for (int i = 0; i < kMarks; i += 2) {
    counts.n00 += marks[static_cast<std::size_t>(i)] == 'X' ? 1 : 0;
    counts.n12 += marks[static_cast<std::size_t>(i) + 1] == 'X' ? 1 : 0;
  }
  return counts;
#endif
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
  // The record in hand. Each one is read into `line` as "(A)" reads it:
  // its first 130 characters, blank-padded. Nothing looks past the columns
  // the data layout reaches, so a record that has all of those is used
  // where the channel holds it, with no copy (`in_place`).
  std::string_view record;
  bool in_place = false;
  auto next = [&]() {
    record = {};
    in_place = rec::take_whole_record(unit, record) && record.size() >= kDataReach;
    if (in_place) return true;
    if (record.data() != nullptr) {
      line = record;  // a short record: padded as a read pads it
    } else if (report_line.read(unit, rec::kEndExit) != 0) {
      return false;
    }
    record = line.view();
    return true;
  };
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
    if (record.substr(0, 7) == "STATION") {
      if (!next()) return;
    }
    MarkCounts counts;
    if (std::uint32_t number = 0; in_place && all_digits(record.substr(2, 5), number)) {
      // The usual record, a station number of five digits and every mark
      // there: the data layout would read just these characters. (Only a
      // record in place: with the record layer's one-pass ways turned off,
      // every record then goes through the statement, to compare with.)
      station = static_cast<std::int32_t>(number);
      counts = count_marks(std::span<const char, kMarks>(record.data() + kMarksColumn, kMarks));
    } else {
      station = 0;
      marks.fill('\0');
      data.read_text(record);
      counts = count_marks(marks);
    }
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
