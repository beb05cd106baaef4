// Vortex Data Messages: both layouts, NA items, remarks, eye codes, the fix
// line.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "recon/feed.hpp"
#include "feed_samples.hpp"

namespace recon {
namespace {

using testing::expect_value;
using testing::Opt;
using testing::sample;

// Year 26 and month 9 are fixed, so every fix is dated 2026-09 unless the day rolls the month
// forward. reference_day is the only option a test varies.
FeedResult vdm(const std::string& text, int reference_day = 20) {
  FeedOptions o;
  o.year = 26;
  o.month = 9;
  o.reference_day = reference_day;
  return decode_feed(text, FeedKind::vdm, o);
}

TEST(Vdm, VerbatimExamplesFieldByField) {
  struct Case {
    std::string file, layout, storm_id;
    int day, hour, minute, second;
    double lat, lon;
    Opt slp;
    bool extrap;
    Opt level, height, fl_dir, fl_kt, fl_bearing, fl_range;
    std::string fl_time;
    Opt sfc_kt, out_fl_kt, t_out, t_in, td, sst;
    std::string eye, keyword, octant, shape;
    Opt diameter, orientation, major, minor;
    std::string methods, fix_level;
    Opt nav, met;
    std::string aircraft, mission, storm;
    int ob;
  };
  // v1 is the 1999 layout: it has no storm id and its position is in degrees and minutes, so 15
  // 41' N becomes 15 + 41/60 and west longitudes are negative. v4 and v5 are 2018 layouts with
  // decimal degrees. An Opt written {} expects no value for that item.
  const Case cases[] = {
      {"v1.txt", "1999", "", 16, 21, 16, 20, 15 + 41 / 60.0, -(68 + 7 / 60.0), 957, true, {}, 2743, 121, 87, 34,
       10, "", {}, {}, 7, 16, 10, {}, "OPEN W", "OPEN", "W", "E270/30/20", {}, 270, 30, 20, "12345", "07", 0.02,
       3, "AF301", "WXWXA", "LENNYTEST1", 5},
      {"v4.txt", "2018", "AL022026", 23, 11, 36, 40, 29.63, -92.45, 1004, true, 850, 1466, 192, 38, 114, 77,
       "11:00:00", 34, 24, 18, 23, {}, {}, "", "", "", "", {}, {}, {}, {}, "1345", "8", 0.02, 3, "AF308", "1302A",
       "BERTHA", 3},
      {"v5.txt", "2018", "AL052026", 1, 13, 4, 20, 29.23, -93.19, 1000, false, 850, 1449, 183, 41, 85, 23,
       "12:57:00", {}, 51, 16, 20, 19, {}, "Open N", "OPEN", "N", "C25", 25, {}, {}, {}, "12345", "08", 0.02, 0.5,
       "AF303", "0305A", "EDOUARD", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FeedResult r = vdm(sample(c.file));
    // The streamed reason is only evaluated when the assertion fails, so skipped[0] exists
    // whenever it is read.
    ASSERT_TRUE(r.skipped.empty()) << r.skipped[0].reason;
    ASSERT_EQ(r.fixes.size(), 1u);
    const VdmFix& f = r.fixes[0];
    EXPECT_EQ(f.layout, c.layout);
    EXPECT_EQ(f.storm_id, c.storm_id);
    EXPECT_EQ(f.day, c.day);
    // The time is compared as one hhmmss number, so 21:16:20 is checked as 211620 and a mismatch
    // prints a single value.
    EXPECT_EQ(f.hour * 10000 + f.minute * 100 + f.second, c.hour * 10000 + c.minute * 100 + c.second);
    EXPECT_NEAR(f.lat, c.lat, 1e-9);
    EXPECT_NEAR(f.lon, c.lon, 1e-9);
    expect_value(f.min_slp_hpa, c.slp, "slp");
    EXPECT_EQ(f.slp_extrapolated, c.extrap);
    expect_value(f.std_level_hpa, c.level, "level");
    expect_value(f.std_height_m, c.height, "height");
    expect_value(f.max_fl_wind_dir_deg, c.fl_dir, "FL direction");
    expect_value(f.max_fl_wind_kt, c.fl_kt, "FL speed");
    expect_value(f.max_fl_wind_at.bearing_deg, c.fl_bearing, "FL bearing");
    expect_value(f.max_fl_wind_at.range_nm, c.fl_range, "FL range");
    EXPECT_EQ(f.max_fl_wind_at.time, c.fl_time);
    expect_value(f.max_sfc_wind_kt, c.sfc_kt, "surface wind");
    expect_value(f.out_max_fl_wind_kt, c.out_fl_kt, "outbound FL wind");
    expect_value(f.temp_outside_c, c.t_out, "outside");
    expect_value(f.temp_inside_c, c.t_in, "inside");
    expect_value(f.dewpoint_inside_c, c.td, "dew point");
    expect_value(f.sst_c, c.sst, "sst");
    EXPECT_EQ(f.eye_character, c.eye);
    EXPECT_EQ(f.eye_keyword, c.keyword);
    EXPECT_EQ(f.eye_octant, c.octant);
    EXPECT_EQ(f.eye_shape, c.shape);
    expect_value(f.eye_diameter_nm, c.diameter, "diameter");
    expect_value(f.eye_orientation_deg, c.orientation, "orientation");
    expect_value(f.eye_major_axis_nm, c.major, "major");
    expect_value(f.eye_minor_axis_nm, c.minor, "minor");
    EXPECT_EQ(f.fix_methods, c.methods);
    EXPECT_EQ(f.fix_level, c.fix_level);
    expect_value(f.nav_accuracy_nm, c.nav, "nav");
    expect_value(f.met_accuracy_nm, c.met, "met");
    EXPECT_EQ(f.aircraft, c.aircraft);
    EXPECT_EQ(f.mission, c.mission);
    EXPECT_EQ(f.storm, c.storm);
    EXPECT_EQ(f.ob, c.ob);
  }
  // The 2018 layout's own items.
  const VdmFix v4 = vdm(sample("v4.txt")).fixes[0];
  EXPECT_EQ(v4.out_max_fl_wind_at.time, "12:12:30");
  expect_value(v4.out_max_sfc_wind_kt, 26, "outbound surface");
  expect_value(v4.max_sfc_wind_at.range_nm, 55, "surface range");
  const VdmFix v5 = vdm(sample("v5.txt")).fixes[0];
  expect_value(v5.sfc_wind_center_dir_deg, 205, "centre wind direction");
  expect_value(v5.sfc_wind_center_kt, 1, "centre wind");
}

TEST(Vdm, FixDayOfTheFirstLateInTheMonthIsNextMonth) {
  // v5 is fixed on day 1. With reference day 30 that day is taken as the first of the next month,
  // 10, while with reference day 20 it stays in month 9.
  EXPECT_EQ(vdm(sample("v5.txt"), 30).fixes[0].month, 10);
  EXPECT_EQ(vdm(sample("v5.txt"), 20).fixes[0].month, 9);
}

TEST(Vdm, MaximumWindRemarkInEveryForm) {
  struct Case {
    std::string remark;
    Opt kt, bearing, range;
    std::string time, quadrant;
  };
  const Case cases[] = {
      {"MAX FL WIND 73 KT 081/25 23:30:30Z", 73, 81, 25, "23:30:30", ""},
      {"MAX FL WIND 73 KT 081 / 25 NM 23:30:30Z", 73, 81, 25, "23:30:30", ""},
      {"MAX FL WIND 87 KT NE QUAD 21:13:30Z", 87, {}, {}, "21:13:30", "NE"},
  };
  // The head is v1 up to its own maximum-wind remark, so each test remark and the appended
  // outbound remark replace the sample's remarks.
  const std::string head = sample("v1.txt").substr(0, sample("v1.txt").find("MAX FL WIND"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remark);
    const FeedResult r = vdm(head + c.remark + "\nMAX OUTBOUND FL WIND 55 KT 083 / 14 NM 01:36:00Z\n");
    ASSERT_EQ(r.fixes.size(), 1u);
    const VdmFix& f = r.fixes[0];
    expect_value(f.remark_max_fl_wind_kt, c.kt, "speed");
    expect_value(f.remark_max_fl_wind_at.bearing_deg, c.bearing, "bearing");
    expect_value(f.remark_max_fl_wind_at.range_nm, c.range, "range");
    EXPECT_EQ(f.remark_max_fl_wind_at.time, c.time);
    EXPECT_EQ(f.remark_max_fl_wind_quadrant, c.quadrant);
    // Before 2018 the outbound maximum is a remark.
    expect_value(f.out_max_fl_wind_kt, 55, "outbound");
    expect_value(f.out_max_fl_wind_at.bearing_deg, 83, "outbound bearing");
    // There are exactly two remarks: the maximum-wind remark under test and the outbound one.
    EXPECT_EQ(f.remarks.size(), 2u);
  }
}

TEST(Vdm, EyeShapes) {
  struct Case {
    std::string code;
    Opt diameter, outer, orientation, major, minor;
  };
  const Case cases[] = {
      {"C25", 25, {}, {}, {}, {}},
      {"C15-20", 15, {}, {}, {}, {}},
      {"CO8-20", 8, 20, {}, {}, {}},
      {"CO 8 20", 8, 20, {}, {}, {}},
      {"E09/30/15", {}, {}, 90, 30, 15},  // one or two digits: tens of degrees
      {"E270/30/20", {}, {}, 270, 30, 20},
  };
  std::string text = sample("v5.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::string t = text;
    // Six characters, "G. C25", are replaced, so each code takes the place of v5's eye item. The C
    // forms give a diameter from their first number, and the CO forms also give an outer diameter.
    t.replace(t.find("G. C25"), 6, "G. " + c.code);
    // at(0) fails loudly instead of indexing an empty vector when no fix decodes.
    const VdmFix f = vdm(t).fixes.at(0);
    expect_value(f.eye_diameter_nm, c.diameter, "diameter");
    expect_value(f.eye_outer_diameter_nm, c.outer, "outer");
    expect_value(f.eye_orientation_deg, c.orientation, "orientation");
    expect_value(f.eye_major_axis_nm, c.major, "major");
    expect_value(f.eye_minor_axis_nm, c.minor, "minor");
  }
}

TEST(Vdm, UnknownLayoutAndGarbledItemsAreSkipped) {
  const std::string v4 = sample("v4.txt");
  const std::string cases[] = {
      "URNT12 KNHC 231314\nVORTEX DATA MESSAGE   AL022026\nC. 850 mb 1466 m\n",  // no A or B
      std::string(v4).replace(v4.find("A. 23/11:36:40Z"), 15, "A. 23/11:3X:40Z"),
      // A day far beyond any int (found by fuzzing).
      std::string(v4).replace(v4.find("A. 23/11:36:40Z"), 15, "A. 5555555555555555555555555555555555555555/11:36:40Z"),
      std::string(v4).replace(v4.find("29.63 deg N"), 11, "29.63 deg Q"),
      // Degrees and minutes on one line with a "U." item: neither layout.
      std::string(v4).replace(v4.find("29.63 deg N 092.45 deg W"), 24, "29 DEG 38 MIN N 092 DEG 27 MIN W"),
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    const FeedResult r = vdm(bad + v4);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].line, 1u);
    ASSERT_EQ(r.fixes.size(), 1u);
    EXPECT_EQ(r.fixes[0].storm, "BERTHA");
  }
}

TEST(Vdm, FixLineAndCsv) {
  // Fixes come out in feed order, v4 first. The E after the pressure marks an extrapolated value,
  // and NA fills items a fix lacks, such as the 1999 fix's standard level.
  const FeedResult r = vdm(sample("v4.txt") + sample("v1.txt"));
  ASSERT_EQ(r.fixes.size(), 2u);
  EXPECT_EQ(fix_line(r.fixes[0]),
            "2026-09-23 11:36:40  29.63N  92.45W 1004E  850 1466 192/ 38 114/ 77  34 357/ 24 252/106  18  23  NA "
            "NA         NA         AF308  1302A BERTHA        3\n");
  EXPECT_EQ(fix_line(r.fixes[1]),
            "2026-09-16 21:16:20  15.68N  68.12W  957E   NA 2743 121/ 87  34/ 10  NA  NA/ NA  NA/ NA   7  16  10 "
            "OPEN W     E270/30/20 AF301  WXWXA LENNYTEST1    5\n");
  const std::string csv = fixes_csv(r.fixes);
  EXPECT_EQ(csv.substr(0, csv.find(",layout")),
            "date,time,lat,lon,min_slp_hpa,slp_extrapolated,std_level_hpa,std_height_m,max_fl_wind_kt,"
            "max_fl_wind_bearing_deg,max_fl_wind_range_nm,aircraft,mission,storm,ob");
  // CSV longitudes are signed and have four decimals, slp_extrapolated is written as 1, and the
  // layout column follows ob. The 1999 row leaves std_level_hpa empty.
  EXPECT_NE(csv.find("\n2026-09-23,11:36:40,29.6300,-92.4500,1004,1,850,1466,38,114,77,AF308,1302A,BERTHA,3,2018,"),
            std::string::npos);
  EXPECT_NE(csv.find("\n2026-09-16,21:16:20,15.6833,-68.1167,957,1,,2743,87,34,10,AF301,WXWXA,LENNYTEST1,5,1999,"),
            std::string::npos);
}

}  // namespace
}  // namespace recon
