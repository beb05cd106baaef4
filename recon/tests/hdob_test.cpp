// HDOB messages: field decoding, the 550 hPa rule, dates, level records.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "recon/feed.hpp"

namespace recon {
namespace {

// Whole text of a sample product; a file that cannot be opened gives an empty text, which then
// fails the row-count assertions rather than this helper.
std::string sample(const std::string& name) {
  std::ifstream in(std::string(RECON_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

FeedResult hdob(const std::string& text) {
  FeedOptions o;
  o.year = 26;
  o.month = 9;
  o.reference_day = 28;
  return decode_feed(text, FeedKind::hdob, o);
}

// A message of one mission line and the given data lines.
std::string message(const std::string& lines, const std::string& date = "20260928") {
  // Each data line must end in a newline, since the lines run straight into the closing $$ and ;
  // lines.
  return "URNT15 KNHC 281857\nAF307 2909A IAN                HDOB 24 " + date + "\n" + lines + "$$\n;\n";
}

using Opt = std::optional<double>;

// ASSERT_EQ returns from this helper only, so a presence mismatch still lets the caller go on to
// its next field.
void expect_value(const Opt& got, const Opt& want, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-4);
  }
}

TEST(Hdob, VerbatimExamplesFieldByField) {
  struct Case {
    std::string file;
    std::size_t row;
    std::string date, time;
    Opt lat, lon, p, z, slp, d, t, td, dir, spd, peak, sfmr, rain;
    int qc_position, qc_met;
    std::string aircraft, mission, storm;
  };
  // An empty {} means the field must be missing; latitudes are degrees plus minutes over 60, and
  // west is negative in the row, e.g. 87 degrees 56 minutes west is -(87 + 56/60) = -87.933.
  const Case cases[] = {
      // 2005 sample: 999 rain rate is the filler of an unmeasured rate.
      {"h1.txt", 0, "2005-09-28", "14:20:30", 26 + 8 / 60.0, -(87 + 56 / 60.0), 709.3, 3047, 933.3, {}, 19.2,
       13.4, 133, 83, 89, 80, {}, 0, 0, "AF302", "1712A", "KATRINA"},
      {"h2.txt", 19, "2022-09-28", "18:57:30", 26 + 44 / 60.0, -(82 + 34 / 60.0), 697.8, 2804, {}, {}, 7.7, {},
       42, 103, 110, 112, 34, 0, 1, "AF307", "2909A", "IAN"},
      // Above 550 hPa XXXX is a D-value; wind and dew point missing.
      {"h4a.txt", 0, "2026-03-12", "20:53:30", 42 + 50 / 60.0, -(133 + 36 / 60.0), 179.3, 12771, {}, 300,
       -71.1, {}, {}, {}, {}, {}, {}, 0, 9, "NOAA9", "41WSE", "IOP42"},
      // On the ground: 0170 is 1017.0 hPa, height missing.
      {"h4b.txt", 0, "2026-03-03", "18:05:30", 21 + 19 / 60.0, -(158 + 5 / 60.0), 1017.0, {}, 1015.3, {}, 30.5,
       19.0, 0, 0, 0, {}, {}, 2, 3, "AF303", "16WSC", "IOP40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FeedResult r = hdob(sample(c.file));
    ASSERT_TRUE(r.skipped.empty()) << r.skipped[0].reason;
    ASSERT_GT(r.hdob.size(), c.row);
    const HdobRow& h = r.hdob[c.row];
    // Date and time are printed and compared as text so a mismatch shows all parts at once; 16
    // bytes hold the ten characters of the date.
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", h.year, h.month, h.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", h.hour, h.minute, h.second);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
    expect_value(h.lat, c.lat, "lat");
    expect_value(h.lon, c.lon, "lon");
    expect_value(h.pressure_hpa, c.p, "pressure");
    expect_value(h.height_m, c.z, "height");
    expect_value(h.extrap_slp_hpa, c.slp, "extrapolated pressure");
    expect_value(h.d_value_m, c.d, "D-value");
    expect_value(h.temperature_c, c.t, "temperature");
    expect_value(h.dewpoint_c, c.td, "dew point");
    expect_value(h.wind_dir_deg, c.dir, "direction");
    expect_value(h.wind_speed_kt, c.spd, "speed");
    expect_value(h.peak_fl_wind_kt, c.peak, "peak");
    expect_value(h.sfmr_wind_kt, c.sfmr, "SFMR");
    expect_value(h.rain_rate_mmh, c.rain, "rain");
    EXPECT_EQ(h.qc_position, c.qc_position);
    EXPECT_EQ(h.qc_met, c.qc_met);
    EXPECT_EQ(h.aircraft, c.aircraft);
    EXPECT_EQ(h.mission, c.mission);
    EXPECT_EQ(h.storm, c.storm);
  }
  EXPECT_EQ(hdob(sample("h2.txt")).hdob.size(), 20u);
  EXPECT_EQ(hdob(sample("h1.txt")).hdob.size(), 6u);  // the rows of dots are no data
}

TEST(Hdob, FiveHundredFiftyRuleAndDValueCodes) {
  struct Case {
    std::string pressure, xxxx;
    Opt slp, d;
    std::string suspect;
  };
  // The pressure field is in tenths, 5500 being 550.0 hPa; at 550.0 hPa or higher pressure XXXX is
  // an extrapolated pressure (0113 becomes 1011.3), above that level a D-value where 5000 + |D|
  // codes a negative D, so 5123 is -123.
  const Case cases[] = {
      {"5500", "0113", 1011.3, {}, ""},  // exactly 550.0 hPa: extrapolated pressure
      {"5499", "0113", {}, 113, ""},     // just above the level: D-value
      {"3000", "5123", {}, -123, ""},    // 5000 + |D| for a negative D
      {"3000", "0300", {}, 300, ""},
      {"3000", "4950", {}, -50, "d_value_4xxx"},  // 5000 + D from some encoders
      {"////", "0300", {}, {}, ""},               // no pressure, no rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressure + " " + c.xxxx);
    // Only the pressure and XXXX fields vary; the rest of the line is fixed.
    const FeedResult r =
        hdob(message("184800 2644N 08305W " + c.pressure + " 03036 " + c.xxxx + " +074 //// 008066 070 062 015 01\n"));
    ASSERT_EQ(r.hdob.size(), 1u);
    expect_value(r.hdob[0].extrap_slp_hpa, c.slp, "extrapolated pressure");
    expect_value(r.hdob[0].d_value_m, c.d, "D-value");
    EXPECT_EQ(r.hdob[0].suspect, c.suspect);
  }
}

TEST(Hdob, LevelRecordsAndAllMissingLine) {
  const FeedResult r = hdob(message(
      "142030 2608N 08756W 7093 03047 9333 +192 +134 133083 089 080 999 00\n"
      "142100 2609N 08755W 7091 ///// //// //// //// ////// /// /// /// 00\n"
      "142130 2610S 08754E 7058 03040 9295 +134 //// ////// 124 111 999 00\n"));
  ASSERT_EQ(r.hdob.size(), 3u);  // every line is a row
  // The line with no measured value writes no level record; without a dew
  // point there is no humidity, and south and east are negative in the
  // record (north and west positive).
  ASSERT_EQ(r.levels.size(), 2u);
  // Worked: 133 degrees at 83 knots is about 42.7 m/s, u = -42.7 sin 133 = -31.2 and v = -42.7 cos
  // 133 = 29.1; latitude 2608N is 26 + 8/60 = 26.133.
  EXPECT_EQ(r.levels[0], " 6 260928. 1420  26.133  87.933  709.3   19.2   68.0  3047.0 -31.2   29.1 HDOB");
  // The third line gives the second record: no dew point and no wind, so humidity and both
  // components are -99.0.
  EXPECT_EQ(r.levels[1], " 6 260928. 1421 -26.167 -87.900  705.8   13.4  -99.0  3040.0 -99.0  -99.0 HDOB");
  EXPECT_NEAR(*r.hdob[2].lat, -(26 + 10 / 60.0), 1e-9);
  EXPECT_NEAR(*r.hdob[2].lon, 87 + 54 / 60.0, 1e-9);
}

TEST(Hdob, PlatformFromTheAircraftOnly) {
  const FeedResult r = hdob(
      "URNT15 KNHC 281857\nNOAA3 0918A RAFAEL             HDOB 24 20240928\n"
      "184800 2644N 08305W 6969 03036 //// +074 //// 008066 070 062 015 01\n");
  ASSERT_EQ(r.levels.size(), 1u);
  // A NOAA aircraft gives platform 0 in columns 0-1, where the AF messages give 6.
  EXPECT_EQ(r.levels[0].substr(0, 2), " 0");
}

TEST(Hdob, DatesStepForwardAtMidnight) {
  const FeedResult r = hdob(message(
      "235930 2644N 08305W 6969 03036 //// +074 //// 008066 070 062 015 01\n"
      "000000 2644N 08304W 6967 03034 //// +071 //// 005066 069 064 016 01\n"
      "000030 2644N 08304W 6967 03034 //// +071 //// 005066 069 064 016 01\n",
      "20241231"));
  ASSERT_EQ(r.hdob.size(), 3u);
  // From 235930 to 000000 the time falls, so the date steps one day, here across the year end into
  // 2025-01-01.
  EXPECT_EQ(r.hdob[0].year * 10000 + r.hdob[0].month * 100 + r.hdob[0].day, 20241231);
  EXPECT_EQ(r.hdob[1].year * 10000 + r.hdob[1].month * 100 + r.hdob[1].day, 20250101);
  EXPECT_EQ(r.hdob[2].day, 1);
  // The level record prints the year with two digits.
  EXPECT_EQ(r.levels[1].substr(3, 7), "250101.");
}

TEST(Hdob, GarbledMessageIsSkippedWhole) {
  const std::string good = message("184800 2644N 08305W 6969 03036 //// +074 //// 008066 070 062 015 01\n");
  // Bad cases: a letter O inside a number, a line cut short, a mission line without its fields or
  // data, and hour 25; the first case shows a good row does not survive inside a bad message.
  const std::string cases[] = {
      message("184800 2644N 08305W 6969 03036 //// +074 //// 008066 070 062 015 01\n"
              "184830 2644N 08304W 6967 03O34 //// +071 //// 005066 069 064 016 01\n"),
      message("184800 2644N 08305W 6969 03036 //// +074\n"),
      "URNT15 KNHC 281857\nAF307 2909A IAN\n",
      message("250000 2644N 08305W 6969 03036 //// +074 //// 008066 070 062 015 01\n"),
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    const FeedResult r = hdob(bad + good);
    ASSERT_EQ(r.skipped.size(), 1u);
    // The reported line is the heading's, the first of the text, because the bad message comes
    // before the good one.
    EXPECT_EQ(r.skipped[0].line, 1u);
    EXPECT_EQ(r.skipped[0].heading, "URNT15 KNHC 281857");
    EXPECT_EQ(r.hdob.size(), 1u);  // only the good message
    EXPECT_EQ(r.levels.size(), 1u);
  }
}

TEST(Hdob, CsvColumns) {
  const FeedResult r = hdob(sample("h4a.txt"));
  const std::string csv = hdob_csv(r.hdob);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "date,time,lat,lon,pressure_hpa,height_m,extrap_slp_hpa,d_value_m,temperature_c,dewpoint_c,"
            "wind_dir_deg,wind_speed_kt,peak_fl_wind_kt,sfmr_wind_kt,rain_rate_mmh,qc_position,qc_met,"
            "aircraft,mission,storm,hdob_number,suspect");
  // Searched anywhere after a newline, so the row's position does not matter; missing values are
  // empty fields, west longitude is negative, and the suspect column is empty.
  EXPECT_NE(csv.find("\n2026-03-12,20:54:00,42.8333,-133.6667,179.3,12772,,300,-71.1,,270,45,0,,,0,9,NOAA9,"
                     "41WSE,IOP42,10,\n"),
            std::string::npos);
}

}  // namespace
}  // namespace recon
