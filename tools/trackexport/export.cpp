#include "export.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

namespace trackexport {
namespace {

[[noreturn]] void gdal_failure(const std::string& path, const std::string& what) {
  std::string reason = CPLGetLastErrorMsg();
  throw ExportError(path + ": " + what + (reason.empty() ? "" : ": " + reason));
}

// GDAL's option lists as an owned value.
class Options {
 public:
  Options& set(const char* key, const char* value) {
    list_ = CSLSetNameValue(list_, key, value);
    return *this;
  }
  char** get() const { return list_; }
  Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  ~Options() { CSLDestroy(list_); }

 private:
  char** list_ = nullptr;
};

// Longitude east and latitude north on WGS 84, in that axis order whatever
// the EPSG definition says.
OGRSpatialReference& wgs84() {
  // Not const: GDAL 3.6 takes the reference system by plain pointer.
  static OGRSpatialReference srs = [] {
    OGRSpatialReference s;
    s.SetWellKnownGeogCS("WGS84");
    s.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return s;
  }();
  return srs;
}

std::string turn_name(const TurnPoint& t) {
  return t.place.empty() ? "T" + std::to_string(t.number) : t.place;
}

std::string distance_text(const std::optional<double>& nm) {
  if (!nm) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f nm", *nm);
  return buffer;
}

std::string describe(const char* what, int number, const std::string& elapsed,
                     const std::optional<double>& leg, const std::optional<double>& total) {
  return std::string(what) + " " + std::to_string(number) + ": elapsed " +
         (elapsed.empty() ? "-" : elapsed) + ", leg " + distance_text(leg) + ", total " +
         distance_text(total);
}

std::string mission_text(const PlannedTrack& t) {
  return "Track " + std::to_string(t.track) + ", aircraft N" + std::to_string(t.aircraft) +
         "KX, FL" + std::to_string(t.lower_altitude) + "0-" + std::to_string(t.upper_altitude) +
         "0, proposed takeoff " + t.takeoff;
}

OGRPoint point(const LatLon& p) { return OGRPoint(p.lon, p.lat); }

// The attribute schema shared by KML and GeoJSON.
void add_fields(OGRLayer& layer, const std::string& path) {
  const std::pair<const char*, OGRFieldType> fields[] = {
      {"name", OFTString},     {"description", OFTString}, {"kind", OFTString},
      {"track", OFTInteger},   {"mission", OFTString},     {"number", OFTInteger},
      {"flag", OFTString},     {"elapsed", OFTString},     {"leg_nm", OFTReal},
      {"total_nm", OFTReal},
  };
  for (const auto& [name, type] : fields) {
    OGRFieldDefn defn(name, type);
    if (layer.CreateField(&defn) != OGRERR_NONE) gdal_failure(path, std::string("cannot add field ") + name);
  }
}

void create(OGRLayer& layer, OGRFeature& feature, const std::string& path) {
  if (layer.CreateFeature(&feature) != OGRERR_NONE) gdal_failure(path, "cannot write a feature");
}

using FeaturePtr = std::unique_ptr<OGRFeature, decltype(&OGRFeature::DestroyFeature)>;
FeaturePtr new_feature(OGRLayer& layer) {
  return FeaturePtr(OGRFeature::CreateFeature(layer.GetLayerDefn()), &OGRFeature::DestroyFeature);
}

void set_optional(OGRFeature& f, const char* field, const std::optional<double>& value) {
  if (value) f.SetField(field, *value);
}

// The features of one track for KML and GeoJSON: the flown line, the storm
// centre, the turn points and the drop points.
void write_track_features(OGRLayer& layer, const PlannedTrack& t, Format format,
                          const std::string& path) {
  {
    auto f = new_feature(layer);
    f->SetField("name", t.title.c_str());
    f->SetField("description", mission_text(t).c_str());
    f->SetField("kind", "track");
    f->SetField("track", t.track);
    f->SetField("mission", t.title.c_str());
    const auto pieces = split_at_antimeridian(t.line);
    if (format == Format::geojson && pieces.size() > 1) {
      // One feature still, cut at the meridian as GeoJSON asks of lines
      // that cross it; the pieces meet there.
      OGRMultiLineString multi;
      for (const auto& piece : pieces) {
        OGRLineString ls;
        for (const LatLon& p : piece) ls.addPoint(p.lon, p.lat);
        multi.addGeometry(&ls);
      }
      f->SetGeometry(&multi);
    } else {
      // KML draws each segment on the globe the short way between its ends,
      // so wrapped longitudes keep the line continuous across 180 degrees.
      OGRLineString ls;
      for (const LatLon& p : t.line) ls.addPoint(normalize_lon(p.lon), p.lat);
      f->SetGeometry(&ls);
    }
    create(layer, *f, path);
  }
  if (t.storm) {
    auto f = new_feature(layer);
    f->SetField("name", "STORM");
    f->SetField("description", "Storm centre");
    f->SetField("kind", "storm");
    f->SetField("track", t.track);
    f->SetField("mission", t.title.c_str());
    OGRPoint p = point(*t.storm);
    f->SetGeometry(&p);
    create(layer, *f, path);
  }
  for (const TurnPoint& turn : t.turns) {
    auto f = new_feature(layer);
    f->SetField("name", turn_name(turn).c_str());
    f->SetField("description", describe("Turn point", turn.number, turn.elapsed, turn.leg_nm, turn.total_nm).c_str());
    f->SetField("kind", "turn");
    f->SetField("track", t.track);
    f->SetField("mission", t.title.c_str());
    f->SetField("number", turn.number);
    f->SetField("flag", turn.flag.c_str());
    if (!turn.elapsed.empty()) f->SetField("elapsed", turn.elapsed.c_str());
    set_optional(*f, "leg_nm", turn.leg_nm);
    set_optional(*f, "total_nm", turn.total_nm);
    OGRPoint p = point(turn.position);
    f->SetGeometry(&p);
    create(layer, *f, path);
  }
  for (const DropPoint& drop : t.drops) {
    auto f = new_feature(layer);
    f->SetField("name", ("D" + std::to_string(drop.number)).c_str());
    f->SetField("description", describe("Drop", drop.number, drop.elapsed, drop.leg_nm, drop.total_nm).c_str());
    f->SetField("kind", "drop");
    f->SetField("track", t.track);
    f->SetField("mission", t.title.c_str());
    f->SetField("number", drop.number);
    f->SetField("flag", drop.flag.c_str());
    if (!drop.elapsed.empty()) f->SetField("elapsed", drop.elapsed.c_str());
    f->SetField("leg_nm", drop.leg_nm);
    f->SetField("total_nm", drop.total_nm);
    OGRPoint p = point(drop.position);
    f->SetGeometry(&p);
    create(layer, *f, path);
  }
}

OGRLayer& create_layer(GDALDataset& ds, const std::string& name, OGRwkbGeometryType type,
                       const Options& options, const std::string& path) {
  OGRLayer* layer = ds.CreateLayer(name.c_str(), &wgs84(), type, options.get());
  if (layer == nullptr) gdal_failure(path, "cannot create layer " + name);
  return *layer;
}

// GPX: the drops as waypoints D1, D2 ... (with the storm centre), the turn
// points as a route. Navigation software reads name, desc and type; the
// times and distances go into the extensions as well.
void write_gpx(GDALDataset& ds, const std::vector<PlannedTrack>& tracks, const std::string& path) {
  const bool several = tracks.size() > 1;
  Options none;
  OGRLayer& waypoints = create_layer(ds, "waypoints", wkbPoint, none, path);
  const std::pair<const char*, OGRFieldType> point_fields[] = {
      {"name", OFTString},   {"desc", OFTString},      {"type", OFTString},   {"track", OFTInteger},
      {"number", OFTInteger}, {"elapsed", OFTString},  {"leg_nm", OFTReal},   {"total_nm", OFTReal},
  };
  for (const auto& [name, type] : point_fields) {
    OGRFieldDefn defn(name, type);
    if (waypoints.CreateField(&defn) != OGRERR_NONE) gdal_failure(path, "cannot add a waypoint field");
  }
  for (const PlannedTrack& t : tracks) {
    // With every track in one file the names carry the track number, so
    // that drops of different tracks stay distinct waypoints.
    const std::string prefix = several ? std::to_string(t.track) + "-" : "";
    if (t.storm) {
      auto f = new_feature(waypoints);
      f->SetField("name", (prefix + "STORM").c_str());
      f->SetField("desc", ("Storm centre, " + t.title).c_str());
      f->SetField("type", "storm");
      f->SetField("track", t.track);
      OGRPoint p = point(*t.storm);
      f->SetGeometry(&p);
      create(waypoints, *f, path);
    }
    for (const DropPoint& drop : t.drops) {
      auto f = new_feature(waypoints);
      f->SetField("name", (prefix + "D" + std::to_string(drop.number)).c_str());
      f->SetField("desc", describe("Drop", drop.number, drop.elapsed, drop.leg_nm, drop.total_nm).c_str());
      f->SetField("type", "drop");
      f->SetField("track", t.track);
      f->SetField("number", drop.number);
      if (!drop.elapsed.empty()) f->SetField("elapsed", drop.elapsed.c_str());
      f->SetField("leg_nm", drop.leg_nm);
      f->SetField("total_nm", drop.total_nm);
      OGRPoint p = point(drop.position);
      f->SetGeometry(&p);
      create(waypoints, *f, path);
    }
  }

  // Route points with their own names; points sharing route_fid form one
  // <rte>, named by route_name of its first point.
  OGRLayer& route_points = create_layer(ds, "route_points", wkbPoint, none, path);
  const std::pair<const char*, OGRFieldType> route_fields[] = {
      {"route_fid", OFTInteger}, {"route_name", OFTString}, {"name", OFTString},
      {"desc", OFTString},       {"type", OFTString},       {"number", OFTInteger},
      {"elapsed", OFTString},    {"leg_nm", OFTReal},       {"total_nm", OFTReal},
  };
  for (const auto& [name, type] : route_fields) {
    OGRFieldDefn defn(name, type);
    if (route_points.CreateField(&defn) != OGRERR_NONE) gdal_failure(path, "cannot add a route field");
  }
  int route = 0;
  for (const PlannedTrack& t : tracks) {
    bool first = true;
    for (const TurnPoint& turn : t.turns) {
      auto f = new_feature(route_points);
      f->SetField("route_fid", route);
      if (first) f->SetField("route_name", t.title.c_str());
      first = false;
      f->SetField("name", turn_name(turn).c_str());
      f->SetField("desc", describe("Turn point", turn.number, turn.elapsed, turn.leg_nm, turn.total_nm).c_str());
      f->SetField("type", "turn");
      f->SetField("number", turn.number);
      if (!turn.elapsed.empty()) f->SetField("elapsed", turn.elapsed.c_str());
      set_optional(*f, "leg_nm", turn.leg_nm);
      set_optional(*f, "total_nm", turn.total_nm);
      OGRPoint p = point(turn.position);
      f->SetGeometry(&p);
      create(route_points, *f, path);
    }
    ++route;
  }
}

// A track's layer name: its mission title, made unique among the layers of
// one file when two tracks share a title. (A GeoJSON file holds one layer;
// with every track in it, that layer is "tracks".)
std::string layer_name(const PlannedTrack& t, std::set<std::string>& used) {
  std::string name = t.title.empty() ? "track " + std::to_string(t.track) : t.title;
  if (!used.insert(name).second) {
    name += " (track " + std::to_string(t.track) + ")";
    used.insert(name);
  }
  return name;
}

}  // namespace

const char* extension(Format format) {
  switch (format) {
    case Format::kml:
      return "kml";
    case Format::gpx:
      return "gpx";
    case Format::geojson:
      return "geojson";
  }
  return "";
}

std::vector<std::vector<LatLon>> split_at_antimeridian(const std::vector<LatLon>& line) {
  std::vector<std::vector<LatLon>> pieces(1);
  const auto on_meridian = [](double lon) { return std::fmod(std::abs(lon), 360.0) == 180.0; };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const LatLon& b = line[i];
    if (i > 0) {
      const LatLon& a = line[i - 1];
      // Every meridian 180 + 360k strictly between the two longitudes, in
      // the direction of travel; the latitude there is interpolated
      // straight in degrees, as the planner interpolates its drop points.
      const double lo = std::min(a.lon, b.lon), hi = std::max(a.lon, b.lon);
      std::vector<double> crossings;
      for (double m = std::floor((lo - 180.0) / 360.0) * 360.0 + 180.0; m < hi; m += 360.0) {
        if (m > lo) crossings.push_back(m);
      }
      if (b.lon < a.lon) std::reverse(crossings.begin(), crossings.end());
      for (double m : crossings) {
        const double lat = a.lat + (b.lat - a.lat) * (m - a.lon) / (b.lon - a.lon);
        pieces.back().push_back({lat, m});
        pieces.push_back({{lat, m}});
      }
    }
    pieces.back().push_back(b);
    // A vertex on the meridian itself ends one piece and starts the next.
    if (on_meridian(b.lon) && i > 0 && i + 1 < line.size()) pieces.push_back({b});
  }
  std::vector<std::vector<LatLon>> result;
  for (auto& piece : pieces) {
    if (piece.size() < 2) continue;
    double lo = piece.front().lon, hi = lo;
    for (const LatLon& p : piece) {
      lo = std::min(lo, p.lon);
      hi = std::max(hi, p.lon);
    }
    // Each piece lies between two neighbouring meridians 180 + 360k; shift
    // it by whole turns into [-180, 180].
    const double shift = 360.0 * std::floor(((lo + hi) / 2.0 + 180.0) / 360.0);
    for (LatLon& p : piece) p.lon -= shift;
    result.push_back(std::move(piece));
  }
  if (result.empty() && !line.empty()) {
    result.push_back(line);
    for (LatLon& p : result.back()) p.lon = normalize_lon(p.lon);
  }
  return result;
}

void write_export(const std::vector<PlannedTrack>& tracks, Format format, const std::string& path) {
  const char* driver_name = format == Format::kml ? "LIBKML" : format == Format::gpx ? "GPX" : "GeoJSON";
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driver_name);
  // The plain KML driver, present in every GDAL, cannot name the document
  // and turns blanks of layer names into underscores; it serves where GDAL
  // was built without the libkml one.
  const bool plain_kml = format == Format::kml && driver == nullptr;
  if (plain_kml) {
    driver_name = "KML";
    driver = GetGDALDriverManager()->GetDriverByName(driver_name);
  }
  if (driver == nullptr) throw ExportError(path + ": GDAL has no " + driver_name + " driver");

  // Written beside the target and renamed over it once complete, so that a
  // failure never leaves half a file under the real name.
  // The name keeps the format's extension: the libkml driver writes a
  // folder of files, not one file, under a name without it.
  const std::string partial = path + ".partial." + extension(format);
  std::filesystem::remove_all(partial);
  Options dataset_options;
  std::string document_name;
  for (const PlannedTrack& t : tracks) document_name += (document_name.empty() ? "" : "; ") + t.title;
  if (plain_kml) {
    dataset_options.set("NameField", "name").set("DescriptionField", "description");
  } else if (format == Format::kml) {
    dataset_options.set("NAME", document_name.c_str());
  } else if (format == Format::gpx) {
    dataset_options.set("GPX_USE_EXTENSIONS", "YES").set("LINEFORMAT", "LF");
  }
  CPLErrorReset();
  try {
    GDALDatasetUniquePtr ds(driver->Create(partial.c_str(), 0, 0, 0, GDT_Unknown, dataset_options.get()));
    if (!ds) gdal_failure(path, "cannot create");
    std::set<std::string> used;
    if (format == Format::gpx) {
      write_gpx(*ds, tracks, path);
    } else if (format == Format::geojson) {
      Options layer_options;
      // RFC 7946: WGS 84 longitude/latitude, lines cut at the antimeridian,
      // coordinates to 7 decimals (about a centimetre).
      layer_options.set("RFC7946", "YES");
      const std::string name = tracks.size() == 1 ? layer_name(tracks.front(), used) : "tracks";
      OGRLayer& layer = create_layer(*ds, name, wkbUnknown, layer_options, path);
      add_fields(layer, path);
      for (const PlannedTrack& t : tracks) write_track_features(layer, t, format, path);
    } else {
      // One folder per track, named after its mission.
      for (const PlannedTrack& t : tracks) {
        Options none;
        OGRLayer& layer = create_layer(*ds, layer_name(t, used), wkbUnknown, none, path);
        add_fields(layer, path);
        write_track_features(layer, t, format, path);
      }
    }
    // The drivers write their files when the dataset closes and report a
    // failure only through GDAL's error state.
    ds.reset();
    if (CPLGetLastErrorType() >= CE_Failure) gdal_failure(path, "cannot write");
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(partial, ignored);
    throw;
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove_all(partial, ignored);
    throw ExportError(path + ": cannot replace: " + ec.message());
  }
}

}  // namespace trackexport
