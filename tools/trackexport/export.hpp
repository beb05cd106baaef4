// Writing planned tracks as KML, GPX and GeoJSON through GDAL/OGR.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "plan_files.hpp"

namespace trackexport {

enum class Format { kml, gpx, geojson };

// A file GDAL could not write; what() names it and GDAL's reason.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const char* extension(Format format);

// Writes `tracks` into one file of `format` at `path`, replacing an earlier
// file of that name only once the new one is complete. Throws ExportError.
void write_export(const std::vector<PlannedTrack>& tracks, Format format, const std::string& path);

// The flown line cut where it crosses the 180th meridian, each piece with
// longitudes in [-180, 180]; the pieces meet at +-180 on the interpolated
// latitude. A line that does not cross the meridian is one piece.
std::vector<std::vector<LatLon>> split_at_antimeridian(const std::vector<LatLon>& line);

}  // namespace trackexport
