// Writers of the feed's results: the fixed-column fix line, the CSV tables
// and the skipped-message line.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recon/feed.hpp"

namespace recon {

namespace {

// A value with `decimals` digits after the point; empty when missing.
std::string cell(const std::optional<double>& v, int decimals) {
  // A missing value gives an empty cell, so the CSV shows nothing between the commas. A present
  // one is printed with printf rounding, e.g. 26.73333 with 4 decimals gives "26.7333".
  if (!v) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, *v);
  return buf;
}
// Whole-number cells for the QC digits and the ob number. An absent value gives an empty cell, not
// zero.
std::string cell(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }

// Text quoted when it holds a comma, a quote or a line break.
std::string text_cell(std::string_view s) {
  // Text without a comma, quote or line feed is passed through as it is. Otherwise the text is
  // wrapped in quotes and each inner quote is doubled: OPEN "W" becomes "OPEN ""W""".
  if (s.find_first_of(",\"\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}


// Appends one table line. Cells are joined by commas exactly as given, so any text that may hold a
// comma must already have been passed through text_cell by the caller.
void row(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) out += ',';
    out += cells[k];
  }
  out += '\n';
}

// A whole number right-aligned in `width` columns, "NA" when missing.
std::string fixed_int(const std::optional<double>& v, int width) {
  char buf[64];
  if (v) {
    // %*.0f rounds to the nearest whole number and pads on the left, e.g. 1013.4 in width 4 gives
    // "1013", and -12 in width 3 gives "-12".
    std::snprintf(buf, sizeof buf, "%*.0f", width, *v);
  } else {
    std::snprintf(buf, sizeof buf, "%*s", width, "NA");
  }
  // snprintf never truncates to the width, so an overlong result is caught here. For example, -105
  // in width 3 prints "-105", four characters, which becomes "***".
  std::string s = buf;
  // A value too wide for its field is a row of asterisks, as in the level
  // records, so that the columns stay where they are.
  if (s.size() > static_cast<std::size_t>(width)) s.assign(static_cast<std::size_t>(width), '*');
  return s;
}

// Cuts the text to `width` characters and pads it with spaces, so each text column of the fix line
// has a fixed size. For example, "AF307" in width 6 becomes "AF307 ".
std::string fixed_text(std::string_view s, std::size_t width) {
  std::string t(s.substr(0, width));
  t.resize(width, ' ');
  return t;
}

}  // namespace

// Zero-padded fields: 2022, 9, 28 gives "2022-09-28".
std::string date_text(int y, int m, int d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Zero-padded fields: 18, 48, 0 gives "18:48:00".
std::string time_text(int h, int m, int s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  return buf;
}

// The header names and the cells built below must stay in the same order, one cell per name.
// Positions get four decimals, pressures and temperatures get one, and the rest are whole numbers.
std::string hdob_csv(const std::vector<HdobRow>& rows) {
  std::string out =
      "date,time,lat,lon,pressure_hpa,height_m,extrap_slp_hpa,d_value_m,temperature_c,dewpoint_c,"
      "wind_dir_deg,wind_speed_kt,peak_fl_wind_kt,sfmr_wind_kt,rain_rate_mmh,qc_position,qc_met,"
      "aircraft,mission,storm,hdob_number,suspect\n";
  for (const HdobRow& r : rows) {
    row(out, {date_text(r.year, r.month, r.day), time_text(r.hour, r.minute, r.second), cell(r.lat, 4),
              cell(r.lon, 4), cell(r.pressure_hpa, 1), cell(r.height_m, 0), cell(r.extrap_slp_hpa, 1),
              cell(r.d_value_m, 0), cell(r.temperature_c, 1), cell(r.dewpoint_c, 1), cell(r.wind_dir_deg, 0),
              cell(r.wind_speed_kt, 0), cell(r.peak_fl_wind_kt, 0), cell(r.sfmr_wind_kt, 0),
              cell(r.rain_rate_mmh, 0), cell(r.qc_position), cell(r.qc_met), text_cell(r.aircraft),
              text_cell(r.mission), text_cell(r.storm), std::to_string(r.hdob_number), text_cell(r.suspect)});
  }
  return out;
}

std::string fixes_csv(const std::vector<VdmFix>& fixes) {
  std::string out =
      "date,time,lat,lon,min_slp_hpa,slp_extrapolated,std_level_hpa,std_height_m,max_fl_wind_kt,"
      "max_fl_wind_bearing_deg,max_fl_wind_range_nm,aircraft,mission,storm,ob,"
      "layout,storm_id,max_fl_wind_dir_deg,max_fl_wind_time,max_sfc_wind_kt,max_sfc_wind_bearing_deg,"
      "max_sfc_wind_range_nm,max_sfc_wind_time,sfc_wind_center_dir_deg,sfc_wind_center_kt,"
      "out_max_fl_wind_dir_deg,out_max_fl_wind_kt,out_max_fl_wind_bearing_deg,out_max_fl_wind_range_nm,"
      "out_max_fl_wind_time,out_max_sfc_wind_kt,out_max_sfc_wind_bearing_deg,out_max_sfc_wind_range_nm,"
      "out_max_sfc_wind_time,temp_outside_c,temp_outside_alt_m,temp_inside_c,temp_inside_alt_m,"
      "dewpoint_inside_c,sst_c,eye_character,eye_keyword,eye_octant,eye_shape,eye_diameter_nm,"
      "eye_outer_diameter_nm,eye_orientation_deg,eye_major_axis_nm,eye_minor_axis_nm,fix_methods,"
      "fix_level,nav_accuracy_nm,met_accuracy_nm,remark_max_fl_wind_kt,remark_max_fl_wind_bearing_deg,"
      "remark_max_fl_wind_range_nm,remark_max_fl_wind_time,remark_max_fl_wind_quadrant,remarks\n";
  for (const VdmFix& f : fixes) {
    // All remark lines of a fix share one cell, joined by " | ". With no remarks the cell is
    // empty, and the joined text is quoted by text_cell if it needs it.
    std::string remarks;
    for (const std::string& r : f.remarks) {
      if (!remarks.empty()) remarks += " | ";
      remarks += r;
    }
    // The extrapolation flag is written as 1 or 0. The navigation accuracy gets two decimals and
    // the meteorological accuracy one.
    row(out, {date_text(f.year, f.month, f.day), time_text(f.hour, f.minute, f.second), cell(f.lat, 4),
              cell(f.lon, 4), cell(f.min_slp_hpa, 0), f.slp_extrapolated ? "1" : "0", cell(f.std_level_hpa, 0),
              cell(f.std_height_m, 0), cell(f.max_fl_wind_kt, 0), cell(f.max_fl_wind_at.bearing_deg, 0),
              cell(f.max_fl_wind_at.range_nm, 0), text_cell(f.aircraft), text_cell(f.mission),
              text_cell(f.storm), cell(f.ob), f.layout, text_cell(f.storm_id), cell(f.max_fl_wind_dir_deg, 0),
              f.max_fl_wind_at.time, cell(f.max_sfc_wind_kt, 0), cell(f.max_sfc_wind_at.bearing_deg, 0),
              cell(f.max_sfc_wind_at.range_nm, 0), f.max_sfc_wind_at.time, cell(f.sfc_wind_center_dir_deg, 0),
              cell(f.sfc_wind_center_kt, 0), cell(f.out_max_fl_wind_dir_deg, 0), cell(f.out_max_fl_wind_kt, 0),
              cell(f.out_max_fl_wind_at.bearing_deg, 0), cell(f.out_max_fl_wind_at.range_nm, 0),
              f.out_max_fl_wind_at.time, cell(f.out_max_sfc_wind_kt, 0),
              cell(f.out_max_sfc_wind_at.bearing_deg, 0), cell(f.out_max_sfc_wind_at.range_nm, 0),
              f.out_max_sfc_wind_at.time, cell(f.temp_outside_c, 0), cell(f.temp_outside_alt_m, 0),
              cell(f.temp_inside_c, 0), cell(f.temp_inside_alt_m, 0), cell(f.dewpoint_inside_c, 0),
              cell(f.sst_c, 0), text_cell(f.eye_character), text_cell(f.eye_keyword), text_cell(f.eye_octant),
              text_cell(f.eye_shape), cell(f.eye_diameter_nm, 0), cell(f.eye_outer_diameter_nm, 0),
              cell(f.eye_orientation_deg, 0), cell(f.eye_major_axis_nm, 0), cell(f.eye_minor_axis_nm, 0),
              text_cell(f.fix_methods), text_cell(f.fix_level), cell(f.nav_accuracy_nm, 2),
              cell(f.met_accuracy_nm, 1), cell(f.remark_max_fl_wind_kt, 0),
              cell(f.remark_max_fl_wind_at.bearing_deg, 0), cell(f.remark_max_fl_wind_at.range_nm, 0),
              f.remark_max_fl_wind_at.time, f.remark_max_fl_wind_quadrant, text_cell(remarks)});
  }
  return out;
}

std::string fix_line(const VdmFix& f) {
  char pos[64];
  // Each position is printed as a magnitude with a hemisphere letter: lat 26.7333 and lon -83.0833
  // give " 26.73N  83.08W", each number in six columns.
  std::snprintf(pos, sizeof pos, "%6.2f%c %6.2f%c", std::fabs(f.lat), f.lat < 0.0 ? 'S' : 'N', std::fabs(f.lon),
                f.lon < 0.0 ? 'W' : 'E');
  std::string s = date_text(f.year, f.month, f.day) + ' ' + time_text(f.hour, f.minute, f.second) + ' ' + pos;
  // The pressure is followed by E when it was extrapolated, or by a blank, so the columns after it
  // do not shift.
  s += ' ' + fixed_int(f.min_slp_hpa, 4) + (f.slp_extrapolated ? 'E' : ' ');
  s += ' ' + fixed_int(f.std_level_hpa, 4) + ' ' + fixed_int(f.std_height_m, 4);
  s += ' ' + fixed_int(f.max_fl_wind_dir_deg, 3) + '/' + fixed_int(f.max_fl_wind_kt, 3);
  s += ' ' + fixed_int(f.max_fl_wind_at.bearing_deg, 3) + '/' + fixed_int(f.max_fl_wind_at.range_nm, 3);
  s += ' ' + fixed_int(f.max_sfc_wind_kt, 3);
  s += ' ' + fixed_int(f.out_max_fl_wind_dir_deg, 3) + '/' + fixed_int(f.out_max_fl_wind_kt, 3);
  s += ' ' + fixed_int(f.out_max_fl_wind_at.bearing_deg, 3) + '/' + fixed_int(f.out_max_fl_wind_at.range_nm, 3);
  s += ' ' + fixed_int(f.temp_outside_c, 3) + ' ' + fixed_int(f.temp_inside_c, 3) + ' ' +
       fixed_int(f.dewpoint_inside_c, 3);
  // An empty eye field prints as NA, so the column is never all blanks.
  s += ' ' + fixed_text(f.eye_character.empty() ? "NA" : f.eye_character, 10);
  s += ' ' + fixed_text(f.eye_shape.empty() ? "NA" : f.eye_shape, 10);
  s += ' ' + fixed_text(f.aircraft, 6) + ' ' + fixed_text(f.mission, 5) + ' ' + fixed_text(f.storm, 12);
  // ob is an optional int and is widened to an optional double for fixed_int. A missing ob shows
  // "NA", and an ob of 100 or more shows "**".
  s += ' ' + fixed_int(f.ob ? std::optional<double>(*f.ob) : std::nullopt, 2);
  return s + '\n';
}

std::string skipped_line(const SkippedMessage& skipped) {
  return "line " + std::to_string(skipped.line) + ": " + skipped.heading + ": " + skipped.reason + '\n';
}

}  // namespace recon
