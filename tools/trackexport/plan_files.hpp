// A planned track as trackplan left it in the working directory: the plotted
// positions (pointsN), the storm centre (hurrlocN), the turn table
// (turnsN.txt) and the drop table (dropsN.txt), read back through their
// record layouts and tied together.
//
// The tables print positions only to the minute (and a departure base only
// by name), while the points file holds every plotted position to 0.001
// degree in track order. Each table row is therefore matched, in order, with
// the next points-file record that shows the same position; the matched
// records are the positions the exports use.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trackexport {

// A plan file that is missing or does not have the layout trackplan writes.
// what() names the file and, where there is one, the line.
class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// East-positive position in degrees, longitude in [-180, 180].
struct LatLon {
  double lat = 0.0;
  double lon = 0.0;
};

struct TurnPoint {
  int number = 0;          // row number of the turn table, from 0
  std::string flag;        // "", "E" or "S"
  std::string place;       // departure base name, empty for a position
  std::string elapsed;     // "h:mm", empty when the table shows no time
  std::optional<double> leg_nm;  // empty when the table shows no distance
  std::optional<double> total_nm;
  LatLon position;
};

struct DropPoint {
  int number = 0;      // drop number, from 1
  std::string flag;
  std::string elapsed;
  double leg_nm = 0.0;    // along the flown track since the previous drop
  double total_nm = 0.0;  // along the flown track since the first position
  LatLon position;
};

struct PlannedTrack {
  int track = 0;           // N of the file names
  std::string title;       // mission title of the plan header, blanks cut
  int aircraft = 0;
  int lower_altitude = 0;  // thousands of feet
  int upper_altitude = 0;
  std::string takeoff;
  // The flown track: every position of either table, in track order, with
  // the longitudes unwrapped so that no step exceeds 180 degrees (a track
  // across the date line carries on past 180 instead of jumping to -180).
  std::vector<LatLon> line;
  std::vector<TurnPoint> turns;
  std::vector<DropPoint> drops;
  std::optional<LatLon> storm;
};

// Reads track N from the working directory. Throws PlanError.
PlannedTrack read_planned_track(int track);

// Whether trackplan planned track N here (its points file exists).
bool track_was_planned(int track);

// Brings a longitude into [-180, 180] by whole turns.
double normalize_lon(double lon);

}  // namespace trackexport
