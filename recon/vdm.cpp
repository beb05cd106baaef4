// Vortex Data Message (VDM): the fix of a storm centre by a reconnaissance
// aircraft, as lettered items.
//
// Two layouts are in use. Until 2018, items A-P, the position in degrees
// and minutes on two lines:
//   A. 16/21:16:20Z   B. 15 DEG 41 MIN N / 068 DEG 07 MIN W   C. NA MB 2743 M
//   D. max surface wind inbound   E. its bearing and range   F. max flight-
//   level wind inbound   G. its bearing and range   H. minimum sea-level
//   pressure   I./J. temperature outside/inside the eye with pressure
//   altitude   K. dew point in the eye / sea surface   L. eye character
//   M. eye shape   N. fix methods / level   O. accuracies   P. aircraft,
//   mission, storm, OB number
// Since 2018, items A-U with decimal degrees on one line, the pressure
// moved up to D, the surface wind at the centre in E, the eye in F and G,
// inbound maxima with their times in H-K, outbound maxima in L-O, then
// P-U as the old I-P.
// Remarks follow the identification item, one per line. The layout is told
// from the content, not from a date. Words are compared without regard to
// case (capitals before 2018, lower case since).
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "products.hpp"

namespace recon::detail {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A number such as 957, 0.02, .1, 092.45 or -5; nothing for NA or text.
std::optional<double> num(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Tokens of an item's text in capitals, with blanks put between digits and
// letters ("700mb" -> "700 MB") and around each "/".
std::vector<std::string> words(std::string_view text) {
  std::string s;
  const std::string u = upper(text);
  for (std::size_t k = 0; k < u.size(); ++k) {
    const char c = u[k];
    if (c == '/') {
      s += " / ";
      continue;
    }
    if (k > 0 && !s.empty()) {
      const char p = u[k - 1];
      const bool digit_letter = (std::isdigit(static_cast<unsigned char>(p)) != 0 && std::isalpha(static_cast<unsigned char>(c)) != 0 && c != 'Z');
      if (digit_letter) s += ' ';
    }
    s += c;
  }
  std::vector<std::string> out;
  for (const std::string_view t : tokens(s)) out.emplace_back(t);
  return out;
}

// The number just before the word `unit` ("121 DEG" -> 121).
std::optional<double> before(const std::vector<std::string>& w, std::string_view unit) {
  for (std::size_t k = 1; k < w.size(); ++k) {
    if (w[k] == unit) return num(w[k - 1]);
  }
  return std::nullopt;
}

std::optional<double> first_number(const std::vector<std::string>& w) {
  for (const std::string& t : w) {
    if (t == "NA") return std::nullopt;
    if (const auto v = num(t)) return v;
  }
  return std::nullopt;
}

// The words before and after the first "/".
std::pair<std::vector<std::string>, std::vector<std::string>> halves(const std::vector<std::string>& w) {
  const auto slash = std::find(w.begin(), w.end(), "/");
  if (slash == w.end()) return {w, {}};
  return {std::vector<std::string>(w.begin(), slash), std::vector<std::string>(slash + 1, w.end())};
}

std::string time_word(const std::vector<std::string>& w) {
  for (const std::string& t : w) {
    if (t.find(':') != std::string::npos) {
      std::string s = t;
      if (!s.empty() && s.back() == 'Z') s.pop_back();
      return s;
    }
  }
  return {};
}

// "BBB deg RR nm [HH:MM:SSZ]".
FromFix from_fix(const std::vector<std::string>& w) {
  FromFix f;
  f.bearing_deg = before(w, "DEG");
  f.range_nm = before(w, "NM");
  f.time = time_word(w);
  return f;
}

bool is_na(std::string_view text) { return upper(trim(text)) == "NA"; }

// "T C / AAAA m" or "T C / SS C": the two numbers either side of "/".
void pair_of(std::string_view text, std::optional<double>& a, std::optional<double>& b) {
  const auto [left, right] = halves(words(text));
  a = first_number(left);
  b = first_number(right);
}

constexpr std::array<std::string_view, 8> kOctants = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

void eye_character(std::string_view text, VdmFix& fix) {
  if (is_na(text)) return;
  fix.eye_character = std::string(trim(text));
  const std::vector<std::string> w = words(text);
  if (w.empty()) return;
  fix.eye_keyword = w[0];
  if (w.size() > 1 && std::find(kOctants.begin(), kOctants.end(), w.back()) != kOctants.end()) {
    fix.eye_octant = w.back();
  }
}

// C25 (circular, diameter), CO8-20 (concentric, inner and outer diameters),
// E09/30/15 or E270/30/20 (elliptical: orientation of the major axis, in
// tens of degrees with one or two digits and in degrees with three, then
// the major and minor axes).
void eye_shape(std::string_view text, VdmFix& fix) {
  if (is_na(text)) return;
  const std::string s = upper(trim(text));
  fix.eye_shape = s;
  auto numbers_in = [](std::string_view rest) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char c : rest) {
      if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.') {
        cur += c;
      } else if (!cur.empty()) {
        parts.push_back(cur);
        cur.clear();
      }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
  };
  if (s.rfind("CO", 0) == 0) {
    const auto p = numbers_in(std::string_view(s).substr(2));
    if (!p.empty()) fix.eye_diameter_nm = num(p[0]);
    if (p.size() > 1) fix.eye_outer_diameter_nm = num(p[1]);
  } else if (s.rfind('C', 0) == 0) {
    const auto p = numbers_in(std::string_view(s).substr(1));
    if (!p.empty()) fix.eye_diameter_nm = num(p[0]);
  } else if (s.rfind('E', 0) == 0) {
    const auto p = numbers_in(std::string_view(s).substr(1));
    if (!p.empty()) {
      if (const auto o = num(p[0])) fix.eye_orientation_deg = p[0].size() >= 3 ? *o : *o * 10.0;
    }
    if (p.size() > 1) fix.eye_major_axis_nm = num(p[1]);
    if (p.size() > 2) fix.eye_minor_axis_nm = num(p[2]);
  }
}

// "AF308 1302A BERTHA    OB 03"
void identification(std::string_view text, VdmFix& fix) {
  const std::vector<std::string_view> t = tokens(text);
  if (!t.empty()) fix.aircraft = std::string(t[0]);
  if (t.size() > 1) fix.mission = std::string(t[1]);
  std::size_t k = 2;
  for (; k < t.size() && t[k] != "OB"; ++k) {
    if (!fix.storm.empty()) fix.storm += ' ';
    fix.storm += std::string(t[k]);
  }
  if (k + 1 < t.size()) {
    // An observation number is small; anything beyond an int is garbage.
    if (const auto v = num(t[k + 1]); v && std::fabs(*v) < 1e9) fix.ob = static_cast<int>(*v);
  }
}

// "MAX [OUTBOUND ]FL WIND 73 KT 081 / 25 NM 23:30:30Z", the older
// "081/25 23:30:30Z" and "NE QUAD 21:13:30Z" forms too.
void wind_remark(std::string_view text, VdmFix& fix) {
  const std::vector<std::string> w = words(text);
  const bool outbound = w.size() > 2 && w[1] == "OUTBOUND";
  const std::size_t first = outbound ? 4 : 3;  // the speed
  if (w.size() <= first + 1 || w[first + 1] != "KT") return;
  const std::optional<double> speed = num(w[first]);
  FromFix at;
  std::string quadrant;
  if (w.size() > first + 3 && w[first + 3] == "QUAD") {
    quadrant = w[first + 2];
  } else if (w.size() > first + 4 && w[first + 3] == "/") {
    at.bearing_deg = num(w[first + 2]);
    at.range_nm = num(w[first + 4]);
  }
  at.time = time_word(w);
  if (outbound) {
    if (!fix.out_max_fl_wind_kt) {
      fix.out_max_fl_wind_kt = speed;
      fix.out_max_fl_wind_at = at;
    }
  } else if (!fix.remark_max_fl_wind_kt) {
    fix.remark_max_fl_wind_kt = speed;
    fix.remark_max_fl_wind_at = at;
    fix.remark_max_fl_wind_quadrant = quadrant;
  }
}

// The letter of an item line ("B. ..." or "B: ..."), or 0.
char item_letter(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'Z' || (t[1] != '.' && t[1] != ':')) return 0;
  if (t.size() > 2 && t[2] != ' ') return 0;
  return t[0];
}

bool is_end_line(std::string_view t) { return t == "$$" || t == ";" || t == "NNNN"; }

}  // namespace

VdmFix decode_vdm(const std::vector<std::string_view>& lines, int year, int month, int reference_day) {
  VdmFix fix;
  std::array<std::string, 26> items;
  std::array<bool, 26> have{};
  std::string b_continuation;

  // Which layout: a "U." item, or decimal degrees in "B.", is the 2018 one.
  bool modern = false;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const char letter = item_letter(lines[k]);
    if (letter == 'U') modern = true;
    if (letter == 'B' && upper(lines[k]).find("MIN") == std::string::npos) modern = true;
  }
  const char id_letter = modern ? 'U' : 'P';

  std::size_t k = 1;
  for (; k < lines.size(); ++k) {
    const std::string_view l = trim(lines[k]);
    if (l.empty()) continue;
    if (upper(l).rfind("VORTEX DATA MESSAGE", 0) == 0) {
      const std::vector<std::string_view> t = tokens(l);
      const std::string_view id = t.back();
      if (id.size() == 8 && std::isalpha(static_cast<unsigned char>(id[0])) != 0 &&
          std::all_of(id.begin() + 2, id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        fix.storm_id = std::string(id);
      }
      continue;
    }
    const char letter = item_letter(l);
    if (letter == 0) {
      // The second line of the old position item has no letter.
      if (have['B' - 'A'] && b_continuation.empty() && !have['C' - 'A']) {
        b_continuation = std::string(l);
        continue;
      }
      if (is_end_line(l)) break;
      continue;  // a line the layout does not know
    }
    const auto slot = static_cast<std::size_t>(letter - 'A');
    items[slot] = std::string(trim(l.substr(2)));
    have[slot] = true;
    if (letter == id_letter) {
      ++k;
      break;
    }
  }
  for (; k < lines.size(); ++k) {
    const std::string_view l = trim(lines[k]);
    if (l.empty()) continue;
    if (is_end_line(l)) break;
    fix.remarks.emplace_back(l);
    const std::string u = upper(l);
    if (u.rfind("MAX FL WIND", 0) == 0 || u.rfind("MAX OUTBOUND FL WIND", 0) == 0) wind_remark(l, fix);
  }

  auto item = [&](char letter) -> std::string_view {
    return have[static_cast<std::size_t>(letter - 'A')] ? std::string_view(items[static_cast<std::size_t>(letter - 'A')])
                                                        : std::string_view();
  };
  if (!have[0] || !have[1]) throw DecodeError{"no VDM items A and B"};

  // A. DD/HH:MM:SSZ (older DD/HHMMZ).
  {
    std::string a = upper(item('A'));
    if (!a.empty() && a.back() == 'Z') a.pop_back();
    const std::size_t slash = a.find('/');
    if (slash == std::string::npos) throw DecodeError{"garbled VDM item A '" + std::string(item('A')) + "'"};
    const auto d = num(trim(std::string_view(a).substr(0, slash)));
    std::string hms(trim(std::string_view(a).substr(slash + 1)));
    hms.erase(std::remove(hms.begin(), hms.end(), ':'), hms.end());
    const auto t = num(hms);
    // The day is checked before it becomes an int: a garbled one may be any size.
    if (!d || !(*d >= 1 && *d <= 31) || !t || (hms.size() != 4 && hms.size() != 6) ||
        hms.find_first_not_of("0123456789") != std::string::npos) {
      throw DecodeError{"garbled VDM item A '" + std::string(item('A')) + "'"};
    }
    fix.day = static_cast<int>(*d);
    const int v = static_cast<int>(*t);
    if (hms.size() == 6) {
      fix.hour = v / 10000;
      fix.minute = v / 100 % 100;
      fix.second = v % 100;
    } else {
      fix.hour = v / 100;
      fix.minute = v % 100;
    }
    if (fix.day < 1 || fix.day > 31 || fix.hour > 23 || fix.minute > 59 || fix.second > 59) {
      throw DecodeError{"garbled VDM item A '" + std::string(item('A')) + "'"};
    }
    // The item gives the day of the month only; a fix on the 1st received
    // late in the month belongs to the next month (the bulletin date rule).
    fix.year = year;
    fix.month = month;
    // The year is four-digit here: no two-digit wrap after 99.
    if (reference_day > 27 && fix.day == 1) {
      if (++fix.month > 12) {
        fix.month = 1;
        ++fix.year;
      }
    }
    if (fix.day > days_in_month(fix.year, fix.month)) throw DecodeError{"VDM day out of the month"};
  }

  // B. the position: two numbers (decimal degrees) or four (degrees and
  // minutes), each pair with its hemisphere letter.
  {
    std::vector<std::string> w = words(std::string(item('B')) + " " + b_continuation);
    std::vector<double> n;
    std::vector<char> h;
    for (const std::string& t : w) {
      if (const auto v = num(t)) n.push_back(*v);
      if (t == "N" || t == "S" || t == "E" || t == "W") h.push_back(t[0]);
    }
    double lat = 0.0, lon = 0.0;
    if (modern && n.size() == 2 && h.size() == 2) {
      lat = n[0];
      lon = n[1];
    } else if (!modern && n.size() == 4 && h.size() == 2) {
      lat = n[0] + n[1] / 60.0;
      lon = n[2] + n[3] / 60.0;
    } else {
      throw DecodeError{"garbled VDM position '" + std::string(trim(std::string(item('B')) + " " + b_continuation)) + "'"};
    }
    if ((h[0] != 'N' && h[0] != 'S') || (h[1] != 'E' && h[1] != 'W') || lat > 90.0 || lon > 180.0) {
      throw DecodeError{"garbled VDM position"};
    }
    fix.lat = h[0] == 'S' ? -lat : lat;
    fix.lon = h[1] == 'W' ? -lon : lon;
  }

  // C. standard level and its minimum height.
  {
    const std::vector<std::string> w = words(item('C'));
    fix.std_level_hpa = before(w, "MB");
    fix.std_height_m = before(w, "M");
  }
  auto slp = [&](std::string_view text) {
    const std::vector<std::string> w = words(text);
    fix.slp_extrapolated = std::find(w.begin(), w.end(), "EXTRAP") != w.end();
    fix.min_slp_hpa = before(w, "MB");
    if (!fix.min_slp_hpa) fix.min_slp_hpa = first_number(w);
  };
  auto wind = [&](std::string_view text, std::optional<double>& dir, std::optional<double>& speed) {
    const std::vector<std::string> w = words(text);
    dir = before(w, "DEG");
    speed = before(w, "KT");
  };
  if (modern) {
    slp(item('D'));
    wind(item('E'), fix.sfc_wind_center_dir_deg, fix.sfc_wind_center_kt);
    eye_character(item('F'), fix);
    eye_shape(item('G'), fix);
    fix.max_sfc_wind_kt = first_number(words(item('H')));
    fix.max_sfc_wind_at = from_fix(words(item('I')));
    wind(item('J'), fix.max_fl_wind_dir_deg, fix.max_fl_wind_kt);
    fix.max_fl_wind_at = from_fix(words(item('K')));
    fix.out_max_sfc_wind_kt = first_number(words(item('L')));
    fix.out_max_sfc_wind_at = from_fix(words(item('M')));
    wind(item('N'), fix.out_max_fl_wind_dir_deg, fix.out_max_fl_wind_kt);
    fix.out_max_fl_wind_at = from_fix(words(item('O')));
  } else {
    fix.max_sfc_wind_kt = first_number(words(item('D')));
    fix.max_sfc_wind_at = from_fix(words(item('E')));
    wind(item('F'), fix.max_fl_wind_dir_deg, fix.max_fl_wind_kt);
    fix.max_fl_wind_at = from_fix(words(item('G')));
    slp(item('H'));
    eye_character(item('L'), fix);
    eye_shape(item('M'), fix);
  }
  // Temperatures, dew point, fix and accuracy: items I-K, N, O before 2018,
  // P-T since.
  const std::array<char, 5> rest = modern ? std::array<char, 5>{'P', 'Q', 'R', 'S', 'T'}
                                          : std::array<char, 5>{'I', 'J', 'K', 'N', 'O'};
  pair_of(item(rest[0]), fix.temp_outside_c, fix.temp_outside_alt_m);
  pair_of(item(rest[1]), fix.temp_inside_c, fix.temp_inside_alt_m);
  pair_of(item(rest[2]), fix.dewpoint_inside_c, fix.sst_c);
  {
    const std::string_view f = item(rest[3]);
    const std::size_t slash = f.find('/');
    fix.fix_methods = std::string(trim(f.substr(0, slash)));
    if (slash != std::string_view::npos) fix.fix_level = std::string(trim(f.substr(slash + 1)));
  }
  pair_of(item(rest[4]), fix.nav_accuracy_nm, fix.met_accuracy_nm);
  identification(item(id_letter), fix);
  fix.layout = modern ? "2018" : "1999";
  return fix;
}

}  // namespace recon::detail
