// The generated inputs of the station-list builder, shared by the
// in-process benchmark and the whole-program one so both time the same
// bytes: a station table of `n` rows and a monthly report of `records`
// records (15000 and 150000 is the full size).
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "records/fixed_text.hpp"
#include "records/records.hpp"
#include "stations/stations.hpp"

namespace bench {

// Writes "sonde.land.tbl" for `n` stations and "ua_cur.dat" of `records`
// report records (cycling through the stations) into the current directory
// through the record layer, with the layouts the program reads.
inline void write_station_inputs(int n, int records) {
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

}  // namespace bench
