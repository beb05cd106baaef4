#include "plan_files.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "planner/geometry.hpp"
#include "records/records.hpp"

namespace trackexport {
namespace {

// The record layer's channel the plan files are read on, one at a time.
constexpr int kPlanUnit = 40;
// Longest record kept of a plan file; every record trackplan writes is
// shorter (the plan header's rules are 73 characters).
constexpr std::size_t kRecordLength = 160;

// Half a printed minute, plus the 0.0005 degree to which the points file
// rounds, plus a little for the binary values behind both.
constexpr double kMinuteTolerance = 0.5 / 60.0 + 0.0006;

constexpr std::string_view kFailureLine = "OPEN OR READ OR CITY ERROR IN SUBROUTINE TRACK";

std::string trim_right(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string name_of(const char* stem, int track, const char* suffix = "") {
  return stem + std::to_string(track) + suffix;
}

// The records of one plan file, read whole through the record layer.
struct PlanFile {
  std::string name;
  std::vector<std::string> lines;  // trailing blanks cut

  [[noreturn]] void fail(std::size_t line, const std::string& what) const {
    throw PlanError(name + ":" + std::to_string(line) + ": " + what);
  }
};

PlanFile read_plan_file(const std::string& name) {
  PlanFile file{name, {}};
  const int open_status = rec::open(kPlanUnit, name, "OLD", rec::kErrExit);
  if (open_status != 0) {
    const std::string reason =
        open_status < 100 ? std::strerror(open_status) : "cannot be opened";
    throw PlanError(name + ": " + reason);
  }
  for (;;) {
    rec::FixedText<kRecordLength> record;
    const int st = rec::read(kPlanUnit, "(A)", {record}, rec::kErrEndExit);
    if (st == rec::kEndOfFile) break;
    if (st != 0) {
      rec::close(kPlanUnit);
      file.fail(file.lines.size() + 1, "unreadable record");
    }
    file.lines.push_back(trim_right(record.view()));
  }
  rec::close(kPlanUnit);
  return file;
}

// Reads `items` from one record of `file` under an input layout; a field
// that does not hold what the layout asks for names the line.
void read_fields(const PlanFile& file, std::size_t line, std::string_view record,
                 rec::Layout layout, std::initializer_list<rec::Into> items,
                 const char* what) {
  if (rec::read_text(record, layout, items, rec::kErrEndExit) != 0) {
    file.fail(line, std::string("unreadable ") + what + ": \"" + std::string(record) + "\"");
  }
}

// The plan header both tables open with; returns the line after it.
std::size_t read_header(const PlanFile& file, std::string_view table_name, PlannedTrack& plan) {
  const std::string double_rule = " " + std::string(72, '=');
  const std::string_view plan_line = " HURRICANE SYNOPTIC SURVEILLANCE MISSION PLAN: ";
  const std::string_view aircraft_line = " Aircraft: N";
  if (file.lines.empty()) throw PlanError(file.name + ": empty file (the track was not planned)");
  const auto expect = [&](std::size_t line, bool ok, const char* what) {
    if (line > file.lines.size()) file.fail(line, std::string("file ends inside the plan header"));
    if (!ok) file.fail(line, std::string("not the plan header's ") + what);
  };
  const auto at = [&](std::size_t line) -> const std::string& {
    static const std::string none;
    return line <= file.lines.size() ? file.lines[line - 1] : none;
  };
  expect(1, at(1) == double_rule, "opening rule");
  expect(2, at(2).starts_with(plan_line), "mission-plan line");
  expect(6, at(6).starts_with(aircraft_line), "aircraft line");
  expect(7, at(7) == double_rule, "closing rule");
  expect(10, at(10) == " " + std::string(table_name), "table name");
  expect(11, at(11).empty(), "empty line after the table name");

  rec::FixedText<20> title;
  read_fields(file, 2, at(2), "(47X,A20)", {title}, "mission title");
  std::int32_t aircraft = 0, lower = 0, upper = 0;
  rec::FixedText<8> takeoff;
  read_fields(file, 6, at(6), "(12X,I2,18X,I2,2X,I2,23X,A8)", {aircraft, lower, upper, takeoff},
              "aircraft line");
  plan.title = trim_right(title.view());
  plan.aircraft = aircraft;
  plan.lower_altitude = lower;
  plan.upper_altitude = upper;
  plan.takeoff = trim_right(takeoff.view());
  return 12;
}

// A latitude or longitude as the tables print it: signed whole degrees and
// minutes, the sign on the whole part only (so -0 30 prints as 0 30).
struct PrintedAngle {
  int whole = 0;
  int minutes = 0;
  bool matches(double value) const {
    const double magnitude = std::abs(whole) + minutes / 60.0;
    if (whole == 0) return std::abs(std::abs(value) - magnitude) <= kMinuteTolerance;
    return std::abs(value - (whole < 0 ? -magnitude : magnitude)) <= kMinuteTolerance;
  }
};

// One row of either table, before it is tied to a points-file record.
struct Row {
  std::size_t line = 0;
  int number = 0;
  std::string flag;
  std::string place;  // turn rows given by a departure base
  PrintedAngle lat, lon;  // lon west positive, as printed
  std::optional<double> leg, total;
  std::string elapsed;
};

// A field of asterisks is a value too wide for its column: no value, but not
// a malformed table. Blanks it in `record` so the numeric read can go on.
bool take_overflow(std::string& record, std::size_t first_col, std::size_t width) {
  const std::string_view field = std::string_view(record).substr(first_col - 1, width);
  if (field.find_first_not_of('*') != std::string_view::npos) return false;
  record.replace(first_col - 1, width, width, ' ');
  return true;
}

std::string elapsed_text(bool overflow, std::int32_t hours, std::int32_t minutes) {
  if (overflow) return {};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(hours), static_cast<int>(minutes));
  return buffer;
}

std::string flag_text(char flag) { return flag == ' ' ? std::string() : std::string(1, flag); }

// Turn-table rows: 59 columns, the three kinds differing in columns 5-37.
Row read_turn_row(const PlanFile& file, std::size_t line) {
  std::string record = file.lines[line - 1];
  if (record.size() != 59 || record[56] != ':') file.fail(line, "not a turn-table row: \"" + record + "\"");
  const bool leg_overflow = take_overflow(record, 39, 4);
  const bool hours_overflow = take_overflow(record, 55, 2);
  Row row;
  row.line = line;
  std::int32_t number = 0, hours = 0, minutes = 0;
  std::int32_t lat_whole = 0, lat_min = 0, lon_whole = 0, lon_min = 0, radius = 0, azimuth = 0;
  rec::FixedText<1> flag;
  rec::FixedText<16> place;
  double leg = 0.0, total = 0.0;
  const char first_name_char = record[8];
  if (record[29] == '/') {
    read_fields(file, line, record,
                "(1X,I2,A1,2X,2(I4,1X,I2,2X),2X,I3,1X,I3,5X,F4.0,3X,F5.0,4X,I2,1X,I2)",
                {number, flag, lat_whole, lat_min, lon_whole, lon_min, radius, azimuth, leg, total,
                 hours, minutes},
                "storm-relative turn row");
  } else if (std::isalpha(static_cast<unsigned char>(first_name_char))) {
    read_fields(file, line, record, "(1X,I2,A1,4X,A16,14X,F4.0,3X,F5.0,4X,I2,1X,I2)",
                {number, flag, place, leg, total, hours, minutes}, "named turn row");
    row.place = trim_right(place.view());
  } else {
    read_fields(file, line, record, "(1X,I2,A1,2X,2(I4,1X,I2,2X),14X,F4.0,3X,F5.0,4X,I2,1X,I2)",
                {number, flag, lat_whole, lat_min, lon_whole, lon_min, leg, total, hours, minutes},
                "turn row");
  }
  row.number = number;
  row.flag = flag_text(flag[0]);
  row.lat = {lat_whole, lat_min};
  row.lon = {lon_whole, lon_min};
  if (!leg_overflow) row.leg = leg;
  row.total = total;
  row.elapsed = elapsed_text(hours_overflow, hours, minutes);
  return row;
}

// Drop-table rows: 42 columns, storm-relative ones with radius/azimuth.
Row read_drop_row(const PlanFile& file, std::size_t line) {
  std::string record = file.lines[line - 1];
  if (record.size() != 42 || record[39] != ':') file.fail(line, "not a drop-table row: \"" + record + "\"");
  const bool hours_overflow = take_overflow(record, 38, 2);
  Row row;
  row.line = line;
  std::int32_t number = 0, hours = 0, minutes = 0;
  std::int32_t lat_whole = 0, lat_min = 0, lon_whole = 0, lon_min = 0, radius = 0, azimuth = 0;
  rec::FixedText<1> flag;
  if (record[30] == '/') {
    read_fields(file, line, record, "(1X,I2,A1,2X,2(I4,1X,I2,2X),3X,I3,1X,I3,3X,I2,1X,I2)",
                {number, flag, lat_whole, lat_min, lon_whole, lon_min, radius, azimuth, hours,
                 minutes},
                "storm-relative drop row");
  } else {
    read_fields(file, line, record, "(1X,I2,A1,2X,2(I4,1X,I2,2X),13X,I2,1X,I2)",
                {number, flag, lat_whole, lat_min, lon_whole, lon_min, hours, minutes}, "drop row");
  }
  row.number = number;
  row.flag = flag_text(flag[0]);
  row.lat = {lat_whole, lat_min};
  row.lon = {lon_whole, lon_min};
  row.elapsed = elapsed_text(hours_overflow, hours, minutes);
  return row;
}

// The rows of a table: after `titles` and its rule, up to the closing rule,
// which must end the file.
std::vector<Row> read_rows(const PlanFile& file, std::size_t line, std::size_t width,
                           char top_rule, bool gap, Row (*read_row)(const PlanFile&, std::size_t)) {
  const std::string top = " " + std::string(width, top_rule);
  const std::string rule = " " + std::string(width, '-');
  const auto at = [&](std::size_t n) -> std::string_view {
    if (n > file.lines.size()) file.fail(n, "file ends before the table's closing rule");
    return file.lines[n - 1];
  };
  if (at(line) != top) file.fail(line, "not the table's top rule");
  if (!at(line + 1).starts_with("  #")) file.fail(line + 1, "not the table's column titles");
  if (at(line + 3) != rule) file.fail(line + 3, "not the rule under the column titles");
  line += 4;
  if (gap) {
    if (!at(line).empty() || !at(line + 1).empty()) file.fail(line, "missing the gap before the rows");
    line += 2;
  }
  std::vector<Row> rows;
  while (at(line) != rule) {
    rows.push_back(read_row(file, line));
    ++line;
  }
  if (line != file.lines.size()) file.fail(line + 1, "text after the table's closing rule");
  return rows;
}

// A points-file record: "(2F7.3)", or "(2F7.3,1X,A1)" with 'T' for a marked
// turn point. Latitude north and longitude west positive.
struct PlotPoint {
  double lat = 0.0;
  double lon_west = 0.0;
};

std::vector<PlotPoint> read_points(const PlanFile& file) {
  std::vector<PlotPoint> points;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& record = file.lines[i];
    const bool plain = record.size() == 14;
    const bool marked = record.size() == 16 && record[14] == ' ' && record[15] == 'T';
    if (!plain && !marked) file.fail(i + 1, "not a points-file record: \"" + record + "\"");
    PlotPoint p;
    read_fields(file, i + 1, record, "(2F7.3)", {p.lat, p.lon_west}, "position");
    if (std::abs(p.lat) > 90.0) file.fail(i + 1, "latitude beyond 90 degrees");
    points.push_back(p);
  }
  if (points.empty()) throw PlanError(file.name + ": no plotted position");
  return points;
}

// Great-circle distance in nautical miles, by the planner's own measure.
double distance(const PlotPoint& a, const PlotPoint& b) {
  return static_cast<double>(planner::gcdistance(static_cast<float>(a.lat), static_cast<float>(a.lon_west),
                                                 static_cast<float>(b.lat), static_cast<float>(b.lon_west)));
}

// The leg printed for row i, or the step between the totals where the leg
// was too long for its column.
std::optional<double> leg_of(const std::vector<Row>& rows, std::size_t i) {
  if (rows[i].leg) return rows[i].leg;
  if (i > 0 && rows[i].total && rows[i - 1].total) return *rows[i].total - *rows[i - 1].total;
  return std::nullopt;
}

// Ties each row, in order, to a points-file record. A row that prints a
// position takes the next record at that position. A departure base is
// printed by name only: it takes a record between its neighbours' records,
// and where several are left (a plotted-only point or a storm centre given
// by name lies between), the one whose distance from the turn point before
// it (or to the one after it) is the printed leg.
std::vector<std::size_t> match_rows(const PlanFile& table, const std::vector<Row>& rows,
                                    const std::vector<PlotPoint>& points,
                                    const std::string& points_name) {
  const std::size_t none = points.size();
  std::vector<std::size_t> matched(rows.size(), none);
  const auto unmatched = [&](const Row& row) {
    table.fail(row.line, "no position of " + points_name + " (after the rows before it) matches this row");
  };
  std::size_t next = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (!row.place.empty()) {
      ++next;  // a record stays for the base
      continue;
    }
    while (next < points.size() && !(row.lat.matches(points[next].lat) && row.lon.matches(points[next].lon_west))) {
      ++next;
    }
    if (next >= points.size()) unmatched(row);
    matched[i] = next++;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].place.empty()) continue;
    const std::size_t first = i > 0 ? matched[i - 1] + 1 : 0;
    // Up to the next row with a position, leaving a record for every base
    // between.
    std::size_t after = i + 1;
    while (after < rows.size() && matched[after] == none) ++after;
    const std::size_t bound = (after < rows.size() ? matched[after] : points.size()) - (after - i - 1);
    if (first >= bound) unmatched(rows[i]);
    std::size_t best = first;
    const std::optional<double> leg = leg_of(rows, i);
    const std::optional<double> next_leg = i + 1 < rows.size() ? leg_of(rows, i + 1) : std::nullopt;
    const bool next_known = i + 1 < rows.size() && matched[i + 1] != none;
    if (i > 0 && leg) {
      const auto miss = [&](std::size_t k) { return std::abs(distance(points[matched[i - 1]], points[k]) - *leg); };
      for (std::size_t k = first; k < bound; ++k) best = miss(k) < miss(best) ? k : best;
    } else if (next_known && next_leg) {
      const auto miss = [&](std::size_t k) { return std::abs(distance(points[k], points[matched[i + 1]]) - *next_leg); };
      for (std::size_t k = first; k < bound; ++k) best = miss(k) < miss(best) ? k : best;
    }
    matched[i] = best;
  }
  return matched;
}

LatLon east_positive(const PlotPoint& p) { return {p.lat, normalize_lon(-p.lon_west)}; }

std::optional<LatLon> read_storm(const PlanFile& file) {
  if (file.lines.empty()) return std::nullopt;  // no 'H' waypoint given by position
  if (file.lines.size() > 1) file.fail(2, "more than one storm position");
  double lat = 0.0, lon = 0.0;
  if (rec::read_list(file.lines[0], {lat, lon}, rec::kErrEndExit) != 0 || std::abs(lat) > 90.0) {
    file.fail(1, "not a storm position: \"" + file.lines[0] + "\"");
  }
  return LatLon{lat, normalize_lon(lon)};
}

}  // namespace

double normalize_lon(double lon) {
  while (lon > 180.0) lon -= 360.0;
  while (lon < -180.0) lon += 360.0;
  return lon;
}

bool track_was_planned(int track) { return std::filesystem::exists(name_of("points", track)); }

PlannedTrack read_planned_track(int track) {
  PlannedTrack plan;
  plan.track = track;
  const PlanFile points_file = read_plan_file(name_of("points", track));
  const PlanFile storm_file = read_plan_file(name_of("hurrloc", track));
  const PlanFile turns_file = read_plan_file(name_of("turns", track, ".txt"));
  const PlanFile drops_file = read_plan_file(name_of("drops", track, ".txt"));

  // trackplan abandons a track (unknown departure base, a plot file left
  // from an earlier run) by writing its one failure line into the drop table.
  if (!drops_file.lines.empty() && drops_file.lines[0].find(kFailureLine) != std::string::npos) {
    drops_file.fail(1, "trackplan abandoned this track: " + trim_right(drops_file.lines[0].substr(1)));
  }
  const std::vector<PlotPoint> points = read_points(points_file);
  plan.storm = read_storm(storm_file);

  const std::size_t turn_rows_at = read_header(turns_file, "TRACK DISTANCE TABLE", plan);
  const std::vector<Row> turn_rows = read_rows(turns_file, turn_rows_at, 59, '=', false, read_turn_row);
  PlannedTrack drop_header;
  const std::size_t drop_rows_at = read_header(drops_file, "DROP LOCATIONS", drop_header);
  if (drop_header.title != plan.title) {
    drops_file.fail(2, "mission title differs from " + turns_file.name + "'s");
  }
  const std::vector<Row> drop_rows = read_rows(drops_file, drop_rows_at, 42, '=', true, read_drop_row);

  for (std::size_t i = 0; i < turn_rows.size(); ++i) {
    if (turn_rows[i].number != static_cast<int>(i)) turns_file.fail(turn_rows[i].line, "row out of sequence");
  }
  for (std::size_t i = 0; i < drop_rows.size(); ++i) {
    if (drop_rows[i].number != static_cast<int>(i + 1)) drops_file.fail(drop_rows[i].line, "drop out of sequence");
  }
  if (turn_rows.empty()) turns_file.fail(turn_rows_at + 4, "no turn point");

  const std::vector<std::size_t> turn_at = match_rows(turns_file, turn_rows, points, points_file.name);
  const std::vector<std::size_t> drop_at = match_rows(drops_file, drop_rows, points, points_file.name);

  // The flown track runs through every position of either table (the drop
  // table's distance chain), skipping plotted-only points and the repeated
  // record of a last waypoint given by position.
  std::vector<std::size_t> chain(turn_at);
  chain.insert(chain.end(), drop_at.begin(), drop_at.end());
  std::sort(chain.begin(), chain.end());
  chain.erase(std::unique(chain.begin(), chain.end()), chain.end());

  // Distances along the chain with the planner's own great-circle measure,
  // for the drops (whose table prints only times).
  std::vector<double> total_at(points.size(), 0.0);
  double total = 0.0;
  double unwrapped = 0.0;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const PlotPoint& p = points[chain[k]];
    if (k > 0) {
      const PlotPoint& q = points[chain[k - 1]];
      total += distance(p, q);
      // Continue from the previous longitude by the shorter way round.
      unwrapped += normalize_lon(-p.lon_west - (-q.lon_west));
    } else {
      unwrapped = normalize_lon(-p.lon_west);
    }
    total_at[chain[k]] = total;
    plan.line.push_back({p.lat, unwrapped});
  }

  for (std::size_t i = 0; i < turn_rows.size(); ++i) {
    const Row& r = turn_rows[i];
    TurnPoint t;
    t.number = r.number;
    t.flag = r.flag;
    t.place = r.place;
    t.elapsed = r.elapsed;
    t.total_nm = r.total;
    t.leg_nm = r.leg;
    // A leg too long for its column still follows from the two totals.
    if (!t.leg_nm && i > 0 && turn_rows[i - 1].total && r.total) t.leg_nm = *r.total - *turn_rows[i - 1].total;
    t.position = east_positive(points[turn_at[i]]);
    plan.turns.push_back(t);
  }
  double previous_drop_total = 0.0;
  for (std::size_t i = 0; i < drop_rows.size(); ++i) {
    const Row& r = drop_rows[i];
    DropPoint d;
    d.number = r.number;
    d.flag = r.flag;
    d.elapsed = r.elapsed;
    // Whole nautical miles, as the tables print distances.
    d.total_nm = std::round(total_at[drop_at[i]]);
    d.leg_nm = std::round(total_at[drop_at[i]] - previous_drop_total);
    previous_drop_total = total_at[drop_at[i]];
    d.position = east_positive(points[drop_at[i]]);
    plan.drops.push_back(d);
  }
  return plan;
}

}  // namespace trackexport
