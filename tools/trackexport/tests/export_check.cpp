// export_check DIR FILE N...: reads FILE (KML, GPX or GeoJSON written by
// trackexport) back through OGR and compares it with the plan files of the
// tracks N... in DIR: every coordinate with the positions of pointsN (1e-6
// degree), every number, time and distance with turnsN.txt and dropsN.txt,
// the storm centre with hurrlocN, names with the mission title. The plan
// files are parsed here by their columns, independently of trackexport.
// Prints each mismatch and exits 1 if there is any.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

constexpr double kCoordinateTolerance = 1e-6;

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
  ++failures;
}

void expect(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fail("cannot read " + path);
    return {};
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Pos {
  double lon = 0.0, lat = 0.0;
};

double wrap(double lon) {
  while (lon > 180.0) lon -= 360.0;
  while (lon < -180.0) lon += 360.0;
  return lon;
}

bool same(const Pos& a, const Pos& b) {
  return std::abs(a.lat - b.lat) <= kCoordinateTolerance &&
         std::abs(wrap(a.lon - b.lon)) <= kCoordinateTolerance;
}

std::string show(const Pos& p) {
  char b[64];
  std::snprintf(b, sizeof b, "(%.7f, %.7f)", p.lon, p.lat);
  return b;
}

// One table row as printed.
struct Row {
  int number = 0;
  std::string place;        // turn rows given by name
  std::string lat_dm, lon_dm;  // "d m" as printed, for position rows
  std::optional<double> leg, total;
  std::string elapsed;
};

struct Plan {
  std::string title;
  double speed = 0.0;  // knots, from the aircraft of the plan header
  std::vector<Pos> points;  // east positive
  std::vector<Row> turns, drops;
  std::optional<Pos> storm;
};

std::optional<double> number_or_none(const std::string& field) {
  if (field.find('*') != std::string::npos) return std::nullopt;
  return std::stod(field);
}

Plan read_plan(const std::string& dir, int n) {
  const std::string s = std::to_string(n);
  Plan plan;
  for (const std::string& line : lines_of(dir + "/points" + s)) {
    plan.points.push_back({wrap(-std::stod(line.substr(7, 7))), std::stod(line.substr(0, 7))});
  }
  const auto storm = lines_of(dir + "/hurrloc" + s);
  if (!storm.empty()) {
    std::istringstream in(storm[0]);
    Pos p;
    in >> p.lat >> p.lon;
    p.lon = wrap(p.lon);
    plan.storm = p;
  }
  const auto turns = lines_of(dir + "/turns" + s + ".txt");
  if (turns.size() > 5) {
    plan.title = trim(turns[1].substr(47));
    const std::map<int, double> cruise_speed{{42, 290.0}, {43, 290.0}, {49, 442.0}, {50, 290.0}, {51, 320.0}};
    const auto it = cruise_speed.find(std::stoi(turns[5].substr(12, 2)));
    if (it != cruise_speed.end()) plan.speed = it->second;
  }
  for (const std::string& line : turns) {
    if (line.size() != 59 || line[56] != ':') continue;
    Row r;
    r.number = std::stoi(line.substr(1, 2));
    if (std::isalpha(static_cast<unsigned char>(line[8]))) {
      r.place = trim(line.substr(8, 16));
    } else {
      r.lat_dm = trim(line.substr(6, 7));
      r.lon_dm = trim(line.substr(15, 7));
    }
    r.leg = number_or_none(line.substr(38, 4));
    r.total = number_or_none(line.substr(45, 5));
    r.elapsed = trim(line.substr(54, 5));
    plan.turns.push_back(r);
  }
  for (const std::string& line : lines_of(dir + "/drops" + s + ".txt")) {
    if (line.size() != 42 || line[39] != ':') continue;
    Row r;
    r.number = std::stoi(line.substr(1, 2));
    r.lat_dm = trim(line.substr(6, 7));
    r.lon_dm = trim(line.substr(15, 7));
    r.elapsed = trim(line.substr(37, 5));
    plan.drops.push_back(r);
  }
  return plan;
}

// The position printed as degrees and minutes, west positive, the sign on
// the whole degrees only.
std::string printed_dm(double value) {
  const double a = std::abs(value);
  int whole = static_cast<int>(a);
  int minutes = static_cast<int>(static_cast<float>((a - whole) * 60.0) + 0.5f);
  if (minutes == 60) {
    minutes = 0;
    ++whole;
  }
  char b[16];
  std::snprintf(b, sizeof b, "%d %02d", value < 0 ? -whole : whole, minutes);
  return b;
}

// West longitudes as trackplan prints them may run past 180 (a track file
// may give 184 for 176 E), so any whole turn of the position will do.
bool west_printed_as(double lon_east, const std::string& printed) {
  for (double turn : {0.0, 360.0, -360.0}) {
    if (printed_dm(-lon_east + turn) == printed) return true;
  }
  return false;
}

// A feature read back, whatever its format.
struct Feature {
  std::string kind, name, elapsed;
  int number = -1;
  std::optional<double> leg, total;
  OGRGeometry* geometry = nullptr;  // owned by `owner`
  std::shared_ptr<OGRFeature> owner;
};

// GPX keeps the attributes outside its schema as extensions, which read
// back with the namespace before the name.
int field_index(OGRFeature& f, const char* name) {
  const int i = f.GetFieldIndex(name);
  return i >= 0 ? i : f.GetFieldIndex((std::string("ogr_") + name).c_str());
}

std::string text_field(OGRFeature& f, const char* name) {
  const int i = field_index(f, name);
  return i >= 0 && f.IsFieldSetAndNotNull(i) ? f.GetFieldAsString(i) : "";
}

std::optional<double> real_field(OGRFeature& f, const char* name) {
  const int i = field_index(f, name);
  if (i < 0 || !f.IsFieldSetAndNotNull(i)) return std::nullopt;
  return f.GetFieldAsDouble(i);
}

Feature wrap_feature(OGRFeature* raw, const std::string& kind_field) {
  Feature out;
  out.owner.reset(raw, &OGRFeature::DestroyFeature);
  out.kind = text_field(*raw, kind_field.c_str());
  out.name = text_field(*raw, "name");
  out.elapsed = text_field(*raw, "elapsed");
  const std::string number = text_field(*raw, "number");
  if (!number.empty()) out.number = std::stoi(number);
  out.leg = real_field(*raw, "leg_nm");
  out.total = real_field(*raw, "total_nm");
  out.geometry = raw->GetGeometryRef();
  return out;
}

Pos point_of(const Feature& f) {
  const auto* p = f.geometry ? dynamic_cast<const OGRPoint*>(f.geometry) : nullptr;
  if (p == nullptr) {
    fail(f.kind + " " + f.name + " is not a point");
    return {};
  }
  return {p->getX(), p->getY()};
}

// Each position must be a points-file position, in track order.
void check_in_points_order(const Plan& plan, const std::vector<Pos>& positions, const std::string& what) {
  std::size_t next = 0;
  for (const Pos& p : positions) {
    while (next < plan.points.size() && !same(plan.points[next], p)) ++next;
    if (next == plan.points.size()) {
      fail(what + ": " + show(p) + " is not the next position of the points file");
      return;
    }
    ++next;
  }
}

void check_turns(const Plan& plan, const std::vector<Feature>& turns, const std::string& where) {
  expect(turns.size() == plan.turns.size(), where + ": " + std::to_string(turns.size()) + " turn points, table has " +
                                                std::to_string(plan.turns.size()));
  std::vector<Pos> positions;
  std::optional<double> previous_total;
  for (std::size_t i = 0; i < std::min(turns.size(), plan.turns.size()); ++i) {
    const Feature& f = turns[i];
    const Row& r = plan.turns[i];
    const std::string id = where + " turn " + std::to_string(r.number);
    const Pos p = point_of(f);
    positions.push_back(p);
    expect(f.number == r.number, id + ": number " + std::to_string(f.number));
    expect(f.name == (r.place.empty() ? "T" + std::to_string(r.number) : r.place), id + ": name " + f.name);
    expect(f.elapsed == r.elapsed, id + ": elapsed " + f.elapsed + ", table " + r.elapsed);
    expect(f.total == r.total, id + ": total differs from the table");
    if (r.leg) {
      expect(f.leg == r.leg, id + ": leg differs from the table");
    } else if (previous_total && r.total && f.leg) {
      expect(*f.leg == *r.total - *previous_total, id + ": leg too wide for the table is not the totals' difference");
    }
    previous_total = r.total;
    if (r.place.empty()) {
      expect(printed_dm(p.lat) == r.lat_dm && west_printed_as(p.lon, r.lon_dm),
             id + ": " + show(p) + " is not printed " + r.lat_dm + " / " + r.lon_dm);
    } else {
      // The departure bases of the test tracks (latitude north, longitude
      // east), to tell a base from a plotted-only point next to it.
      static const std::map<std::string, Pos> bases{
          {"MIAMI", {-80.29, 25.79}},   {"ST CROIX", {-64.80, 17.70}}, {"SAN JUAN", {-66.00, 18.44}},
          {"BERMUDA", {-64.68, 32.36}}, {"HONOLULU", {-157.90, 21.30}},
      };
      const auto base = bases.find(r.place);
      expect(base != bases.end() && same(p, base->second), id + ": " + show(p) + " is not " + r.place);
    }
  }
  check_in_points_order(plan, positions, where + " turn points");
}

void check_drops(const Plan& plan, const std::vector<Feature>& drops, const std::string& where,
                 const std::string& prefix) {
  expect(drops.size() == plan.drops.size(), where + ": " + std::to_string(drops.size()) + " drops, table has " +
                                                std::to_string(plan.drops.size()));
  std::vector<Pos> positions;
  double previous_total = 0.0;
  for (std::size_t i = 0; i < std::min(drops.size(), plan.drops.size()); ++i) {
    const Feature& f = drops[i];
    const Row& r = plan.drops[i];
    const std::string id = where + " drop " + std::to_string(r.number);
    const Pos p = point_of(f);
    positions.push_back(p);
    expect(f.name == prefix + "D" + std::to_string(r.number), id + ": name " + f.name);
    expect(f.number == r.number, id + ": number");
    expect(f.elapsed == r.elapsed, id + ": elapsed " + f.elapsed + ", table " + r.elapsed);
    expect(printed_dm(p.lat) == r.lat_dm && west_printed_as(p.lon, r.lon_dm),
           id + ": " + show(p) + " is not printed " + r.lat_dm + " / " + r.lon_dm);
    // Distances along the flown track: the leg is the step from the previous
    // drop (to a mile, both being rounded), and the total gives the drop
    // table's time, total / cruise speed plus the 10-minute allowance, to
    // the printed minute.
    if (!f.leg || !f.total) {
      fail(id + ": no distances");
      continue;
    }
    expect(std::abs(*f.leg - (*f.total - previous_total)) <= 1.0, id + ": leg is not the step in total");
    previous_total = *f.total;
    const auto colon = r.elapsed.find(':');
    const double printed_hours = std::stod(r.elapsed.substr(0, colon)) + std::stod(r.elapsed.substr(colon + 1)) / 60.0;
    const double hours = *f.total / plan.speed + 0.167;
    expect(std::abs(hours - printed_hours) <= 0.5 / 60.0 + 0.5 / plan.speed + 1e-9,
           id + ": total " + std::to_string(*f.total) + " nm does not give the table's time");
  }
  check_in_points_order(plan, positions, where + " drops");
}

// The flown line: its vertices are the points-file positions of every turn
// and drop in order, plus, where the line is cut at the 180th meridian, the
// two ends of the cut, which meet there.
void check_line(const Plan& plan, const OGRGeometry* g, const std::vector<Feature>& turns,
                const std::vector<Feature>& drops, const std::string& where, bool may_cut) {
  if (g == nullptr) {
    fail(where + ": no track line");
    return;
  }
  std::vector<std::vector<Pos>> pieces;
  const auto add = [&](const OGRLineString& ls) {
    pieces.emplace_back();
    for (int i = 0; i < ls.getNumPoints(); ++i) pieces.back().push_back({ls.getX(i), ls.getY(i)});
  };
  const OGRwkbGeometryType type = wkbFlatten(g->getGeometryType());
  if (type == wkbLineString) {
    add(*g->toLineString());
  } else if (type == wkbMultiLineString && may_cut) {
    for (const OGRLineString* ls : *g->toMultiLineString()) add(*ls);
    expect(pieces.size() > 1, where + ": a multi-line of one piece");
  } else {
    fail(where + ": track line of type " + OGRGeometryTypeToName(type));
    return;
  }
  std::vector<Pos> vertices;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const auto& piece = pieces[k];
    for (std::size_t i = 0; i < piece.size(); ++i) {
      expect(std::abs(piece[i].lon) <= 180.0, where + ": longitude beyond 180");
      if (i > 0) {
        // Within a GeoJSON piece no step may cross the meridian.
        expect(!may_cut || std::abs(piece[i].lon - piece[i - 1].lon) <= 180.0,
               where + ": a piece crosses the 180th meridian");
      }
      const bool cut_start = k > 0 && i == 0;
      const bool cut_end = k + 1 < pieces.size() && i + 1 == piece.size();
      if (cut_end) {
        const Pos& next = pieces[k + 1].front();
        expect(std::abs(piece[i].lon) == 180.0 && piece[i].lon == -next.lon && piece[i].lat == next.lat,
               where + ": pieces do not meet on the meridian");
      }
      if (!cut_start && !cut_end) vertices.push_back(piece[i]);
    }
  }
  check_in_points_order(plan, vertices, where + " line");
  // Every turn and drop lies on the line.
  for (const auto* list : {&turns, &drops}) {
    for (const Feature& f : *list) {
      const Pos p = point_of(f);
      bool found = false;
      for (const Pos& v : vertices) found = found || same(v, p);
      expect(found, where + ": " + f.name + " is not on the track line");
    }
  }
}

void check_storm(const Plan& plan, const std::vector<Feature>& storms, const std::string& where) {
  if (!plan.storm) {
    expect(storms.empty(), where + ": a storm centre without one in hurrloc");
    return;
  }
  if (storms.size() != 1) {
    fail(where + ": " + std::to_string(storms.size()) + " storm centres");
    return;
  }
  expect(same(point_of(storms[0]), *plan.storm), where + ": storm centre " + show(point_of(storms[0])));
}

std::vector<Feature> of_kind(const std::vector<Feature>& all, const std::string& kind) {
  std::vector<Feature> out;
  for (const Feature& f : all) {
    if (f.kind == kind) out.push_back(f);
  }
  return out;
}

std::vector<Feature> read_layer(OGRLayer& layer, const std::string& kind_field) {
  std::vector<Feature> out;
  layer.ResetReading();
  while (OGRFeature* f = layer.GetNextFeature()) out.push_back(wrap_feature(f, kind_field));
  return out;
}

// KML and GeoJSON: one layer per track (KML) or every track in one layer
// (GeoJSON), each feature with kind and track attributes.
void check_layers(GDALDataset& ds, const std::string& dir, const std::vector<int>& tracks, bool geojson) {
  std::map<int, std::vector<Feature>> by_track;
  std::vector<std::string> layer_names;
  for (OGRLayer* layer : ds.GetLayers()) {
    layer_names.push_back(layer->GetName());
    for (Feature& f : read_layer(*layer, "kind")) {
      by_track[std::stoi(text_field(*f.owner, "track"))].push_back(f);
    }
  }
  expect(by_track.size() == tracks.size(), "tracks in the file differ from the tracks asked for");
  for (int n : tracks) {
    const Plan plan = read_plan(dir, n);
    const std::string where = "track " + std::to_string(n);
    const auto& features = by_track[n];
    if (tracks.size() == 1) {
      expect(layer_names.size() == 1 && layer_names[0] == plan.title,
             where + ": layer not named after the mission " + plan.title);
    }
    for (const Feature& f : features) expect(text_field(*f.owner, "mission") == plan.title, where + ": mission");
    const auto turns = of_kind(features, "turn");
    const auto drops = of_kind(features, "drop");
    const auto lines = of_kind(features, "track");
    check_turns(plan, turns, where);
    check_drops(plan, drops, where, "");
    check_storm(plan, of_kind(features, "storm"), where);
    expect(lines.size() == 1, where + ": " + std::to_string(lines.size()) + " track lines");
    if (!lines.empty()) {
      expect(lines[0].name == plan.title, where + ": line not named after the mission");
      check_line(plan, lines[0].geometry, turns, drops, where, geojson);
    }
  }
}

// GPX: waypoints (drops D1.., the storm centre) and one route per track of
// the turn points.
void check_gpx(GDALDataset& ds, const std::string& dir, const std::vector<int>& tracks) {
  OGRLayer* waypoints = ds.GetLayerByName("waypoints");
  OGRLayer* routes = ds.GetLayerByName("routes");
  OGRLayer* route_points = ds.GetLayerByName("route_points");
  if (!waypoints || !routes || !route_points) {
    fail("GPX without waypoints, routes or route points");
    return;
  }
  const auto all_waypoints = read_layer(*waypoints, "type");
  const auto all_routes = read_layer(*routes, "name");
  const auto all_route_points = read_layer(*route_points, "type");
  expect(all_routes.size() == tracks.size(), "one route per track");
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const int n = tracks[k];
    const Plan plan = read_plan(dir, n);
    const std::string where = "track " + std::to_string(n) + " (gpx)";
    const std::string prefix = tracks.size() > 1 ? std::to_string(n) + "-" : "";
    std::vector<Feature> drops, storms, turns;
    for (const Feature& f : all_waypoints) {
      if (text_field(*f.owner, "track") != std::to_string(n)) continue;
      (f.kind == "drop" ? drops : storms).push_back(f);
    }
    for (const Feature& f : all_route_points) {
      if (text_field(*f.owner, "route_fid") == std::to_string(k)) turns.push_back(f);
    }
    check_turns(plan, turns, where);
    check_drops(plan, drops, where, prefix);
    check_storm(plan, storms, where);
    if (k < all_routes.size()) {
      expect(all_routes[k].name == plan.title, where + ": route not named after the mission");
      const auto* ls = all_routes[k].geometry ? all_routes[k].geometry->toLineString() : nullptr;
      expect(ls && static_cast<std::size_t>(ls->getNumPoints()) == turns.size(), where + ": route points");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: export_check DIR FILE N...\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string file = argv[2];
  std::vector<int> tracks;
  for (int i = 3; i < argc; ++i) tracks.push_back(std::stoi(argv[i]));
  GDALAllRegister();
  // The GeoJSON reader would take "h:mm" texts for times of day.
  const char* const open_options[] = {"DATE_AS_STRING=YES", nullptr};
  const bool geojson_file = file.ends_with(".geojson");
  GDALDatasetUniquePtr ds(GDALDataset::Open((dir + "/" + file).c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                            nullptr, geojson_file ? open_options : nullptr));
  if (!ds) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    return 1;
  }
  const std::string driver = ds->GetDriverName();
  if (driver == "GPX") {
    check_gpx(*ds, dir, tracks);
  } else {
    check_layers(*ds, dir, tracks, driver == "GeoJSON");
  }
  if (failures == 0) std::printf("%s: tracks match the plan files\n", file.c_str());
  return failures == 0 ? 0 : 1;
}
