// High Density Observations (HDOB): a line of flight-level data every 30 s
// (or 60 or 120 s), twenty lines to a message, under a mission line
//
//   AF307 2909A IAN                HDOB 24 20220928
//   184800 2644N 08305W 6969 03036 //// +074 //// 008066 070 062 015 01
//
// Fields of a data line: time hhmmss (middle of the averaging interval),
// latitude ddmmH, longitude dddmmH, static pressure PPPP (tenths of hPa, the
// thousands digit dropped), geopotential height GGGGG (m), XXXX (extrapolated
// surface pressure, or the D-value above the 550 hPa level), temperature and
// dew point sTTT (tenths of C), wind wwwSSS (degrees, kt), peak flight-level
// wind MMM (kt), peak SFMR surface wind KKK (kt), SFMR rain rate ppp (mm/h)
// and the two QC digits FF. A field of "/" is missing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "products.hpp"
#include "recon/recon.hpp"
#include "text_fields.hpp"

namespace recon::detail {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool all_slashes(std::string_view s) { return !s.empty() && s.find_first_not_of('/') == std::string_view::npos; }

int digits_value(std::string_view s) {
  int v = 0;
  for (const char c : s) v = v * 10 + (c - '0');
  return v;
}

// A field of `width` digits or of slashes; throws on anything else.
std::optional<int> number(std::string_view s, std::size_t width, std::string_view what) {
  if (s.size() == width && all_slashes(s)) return std::nullopt;
  if (s.size() != width || !all_digits(s)) throw DecodeError{"garbled " + std::string(what) + " '" + std::string(s) + "'"};
  return digits_value(s);
}

// sTTT: sign and tenths of a degree.
std::optional<int> signed_tenths(std::string_view s, std::string_view what) {
  if (s.size() == 4 && all_slashes(s)) return std::nullopt;
  if (s.size() != 4 || (s[0] != '+' && s[0] != '-') || !all_digits(s.substr(1))) {
    throw DecodeError{"garbled " + std::string(what) + " '" + std::string(s) + "'"};
  }
  const int v = digits_value(s.substr(1));
  return s[0] == '-' ? -v : v;
}

// Degrees and minutes with a hemisphere letter: `deg_digits` digits of
// degrees, two of minutes. South and west give a negative value.
struct Angle {
  int degrees = 0, minutes = 0;
  bool negative = false;
};
std::optional<Angle> angle(std::string_view s, std::size_t deg_digits, char pos, char neg,
                           std::string_view what) {
  const std::size_t width = deg_digits + 3;
  if (s.size() == width && all_slashes(s)) return std::nullopt;
  const std::string_view digits = s.substr(0, width - 1);
  const char h = s.size() == width ? s[width - 1] : ' ';
  if (s.size() != width || !all_digits(digits) || (h != pos && h != neg)) {
    throw DecodeError{"garbled " + std::string(what) + " '" + std::string(s) + "'"};
  }
  Angle a{digits_value(digits.substr(0, deg_digits)), digits_value(digits.substr(deg_digits)), h == neg};
  if (a.minutes >= 60) throw DecodeError{"garbled " + std::string(what) + " '" + std::string(s) + "'"};
  return a;
}

double angle_d(const Angle& a) {
  const double v = a.degrees + a.minutes / 60.0;
  return a.negative ? -v : v;
}
float angle_f(const Angle& a) {
  const float v = static_cast<float>(a.degrees) + static_cast<float>(a.minutes) / 60.0f;
  return a.negative ? -v : v;
}

struct Mission {
  std::string aircraft, mission, storm;
  int number = 0;
  int year = 0, month = 0, day = 0;
  std::int32_t platform = 0;
};

// The mission line, read from the right: date, HDOB number, "HDOB"; the
// aircraft and mission id first; the storm name (possibly of two words)
// between.
Mission mission_line(std::string_view line) {
  const std::vector<std::string_view> t = tokens(line);
  const std::size_t n = t.size();
  if (n < 5 || t[n - 3] != "HDOB" || !all_digits(t[n - 2]) || t[n - 2].size() > 3 ||
      t[n - 1].size() != 8 || !all_digits(t[n - 1])) {
    throw DecodeError{"no HDOB mission line"};
  }
  Mission m;
  m.aircraft = std::string(t[0]);
  m.mission = std::string(t[1]);
  for (std::size_t k = 2; k + 3 < n; ++k) {
    if (!m.storm.empty()) m.storm += ' ';
    m.storm += std::string(t[k]);
  }
  m.number = digits_value(t[n - 2]);
  const std::string_view date = t[n - 1];
  m.year = digits_value(date.substr(0, 4));
  m.month = digits_value(date.substr(4, 2));
  m.day = digits_value(date.substr(6, 2));
  if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > days_in_month(m.year, m.month)) {
    throw DecodeError{"bad date '" + std::string(date) + "' in the HDOB mission line"};
  }
  // The platform rule looks at the aircraft alone: a storm name may hold
  // the letters AF too (RAFAEL).
  m.platform = platform_code(t[0]);
  return m;
}

bool is_end_line(std::string_view t) { return t == "$$" || t == ";" || t == "NNNN"; }

// A row of dots stands for lines left out of a printed sample.
bool is_ellipsis(std::string_view t) { return !t.empty() && t.find_first_not_of('.') == std::string_view::npos; }

// The mission date carries a four-digit year, so the step runs on into the
// next year with no two-digit wrap (a year written 0099 goes to 0100).
void next_day(int& year, int& month, int& day) {
  if (++day > days_in_month(year, month)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

}  // namespace

void decode_hdob(const std::vector<std::string_view>& lines, std::vector<HdobRow>& rows,
                 LevelRecords& levels) {
  std::size_t k = 1;  // line 0 is the heading
  while (k < lines.size() && trim(lines[k]).empty()) ++k;
  if (k == lines.size()) throw DecodeError{"no HDOB mission line"};
  const Mission m = mission_line(lines[k]);
  ++k;

  std::vector<HdobRow> new_rows;
  std::vector<std::string> new_levels;
  int year = m.year, month = m.month, day = m.day;
  int previous = -1;  // time of day of the previous line, seconds
  for (; k < lines.size(); ++k) {
    const std::string_view l = trim(lines[k]);
    if (l.empty() || is_ellipsis(l)) continue;
    if (is_end_line(l)) break;
    const std::vector<std::string_view> f = tokens(l);
    if (f.size() != 13) throw DecodeError{"garbled data line '" + std::string(l) + "'"};

    HdobRow r;
    const std::optional<int> hms = number(f[0], 6, "time");
    if (!hms) throw DecodeError{"data line without a time"};
    r.hour = *hms / 10000;
    r.minute = *hms / 100 % 100;
    r.second = *hms % 100;
    if (r.hour > 23 || r.minute > 59 || r.second > 59) throw DecodeError{"garbled time '" + std::string(f[0]) + "'"};
    // The lines run forward in time: a clock that steps back has passed
    // midnight.
    const int now = r.hour * 3600 + r.minute * 60 + r.second;
    if (previous >= 0 && now < previous) next_day(year, month, day);
    previous = now;
    r.year = year;
    r.month = month;
    r.day = day;

    const std::optional<Angle> lat = angle(f[1], 2, 'N', 'S', "latitude");
    const std::optional<Angle> lon = angle(f[2], 3, 'E', 'W', "longitude");
    const std::optional<int> ppp = number(f[3], 4, "static pressure");
    const std::optional<int> ggg = number(f[4], 5, "height");
    const std::optional<int> xxx = number(f[5], 4, "extrapolated pressure or D-value");
    const std::optional<int> ttt = signed_tenths(f[6], "temperature");
    const std::optional<int> ddd = signed_tenths(f[7], "dew point");
    if (f[8].size() != 6) throw DecodeError{"garbled wind '" + std::string(f[8]) + "'"};
    const std::optional<int> wdir = number(f[8].substr(0, 3), 3, "wind direction");
    const std::optional<int> wspd = number(f[8].substr(3), 3, "wind speed");
    const std::optional<int> peak = number(f[9], 3, "peak wind");
    const std::optional<int> sfmr = number(f[10], 3, "SFMR wind");
    const std::optional<int> rain = number(f[11], 3, "rain rate");
    const std::optional<int> qc = number(f[12], 2, "QC flags");

    if (lat) r.lat = angle_d(*lat);
    // East positive in the rows; the level record keeps west positive.
    if (lon) r.lon = angle_d(*lon);
    float p = kMissing;
    if (ppp) {
      // Tenths of hPa with the thousands digit dropped at 1000 hPa and above.
      r.pressure_hpa = *ppp / 10.0 + (*ppp < 1000 ? 1000.0 : 0.0);
      p = static_cast<float>(*ppp) / 10.0f;
      if (*ppp < 1000) p += 1000.0f;
    }
    if (ggg) r.height_m = *ggg;
    if (xxx && r.pressure_hpa) {
      // At and below the 550 hPa level the field is the surface pressure
      // extrapolated from flight level; above it, the D-value in metres,
      // with 5000 added to a negative one.
      if (*r.pressure_hpa >= 550.0) {
        r.extrap_slp_hpa = *xxx / 10.0 + (*xxx < 1000 ? 1000.0 : 0.0);
      } else if (*xxx >= 5000) {
        r.d_value_m = -(*xxx - 5000);
      } else if (*xxx >= 4000) {
        // Encoded as 5000 + D rather than 5000 + |D| by some encoders; a
        // positive D-value of 4 km never occurs.
        r.d_value_m = -(5000 - *xxx);
        r.suspect = "d_value_4xxx";
      } else {
        r.d_value_m = *xxx;
      }
    }
    if (ttt) r.temperature_c = *ttt / 10.0;
    if (ddd) r.dewpoint_c = *ddd / 10.0;
    if (wdir && wspd) {
      r.wind_dir_deg = *wdir;
      r.wind_speed_kt = *wspd;
      if (*wspd == 999) r.suspect += r.suspect.empty() ? "speed_999" : ";speed_999";
    }
    if (peak) r.peak_fl_wind_kt = *peak;
    if (sfmr) r.sfmr_wind_kt = *sfmr;
    // 999 is the filler of a rain rate that was not measured.
    if (rain && *rain != 999) r.rain_rate_mmh = *rain;
    if (qc) {
      r.qc_position = *qc / 10;
      r.qc_met = *qc % 10;
    }
    r.aircraft = m.aircraft;
    r.mission = m.mission;
    r.storm = m.storm;
    r.hdob_number = m.number;

    // The level record: measured values from temperature to v.
    const float t = ttt ? static_cast<float>(*ttt) / 10.0f : kMissing;
    const float td = ddd ? static_cast<float>(*ddd) / 10.0f : kMissing;
    float rh = kMissing;
    if (ttt && ddd && ppp) relhum(p, t, td, rh);
    const float z = ggg ? static_cast<float>(*ggg) : kMissing;
    float u = kMissing, v = kMissing;
    if (wdir && wspd) {
      u = static_cast<float>(*wdir);
      v = static_cast<float>(*wspd) * 0.514444f;
      uvcomp(u, v);
    }
    if (t != kMissing || rh != kMissing || z != kMissing || u != kMissing) {
      const float date = static_cast<float>((year % 100) * 10000 + month * 100 + day);
      const std::int32_t hhmm = r.hour * 100 + r.minute;
      const float flat = lat ? angle_f(*lat) : kNoPosition;
      const float flon = lon ? -angle_f(*lon) : kNoPosition;
      new_levels.push_back(level_text(m.platform, date, hhmm, flat, flon, p, t, rh, z, u, v, "HDOB"));
    }
    new_rows.push_back(std::move(r));
  }
  rows.insert(rows.end(), new_rows.begin(), new_rows.end());
  for (const std::string& l : new_levels) levels.push_back(l);
}

}  // namespace recon::detail
