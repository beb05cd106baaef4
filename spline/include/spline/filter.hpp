// A filtered analysis of one series in one call: the spline package's grid
// chooser (or a grid the caller gives), one analysis with the package's
// low-pass constraint, and the analysed field and its derivative at the
// nodes or at any positions.
//
// The cutoff wavelength `cutoff` is the half-response wavelength of the
// filter: a sinusoid of wavelength L comes back with about
// 1 / (1 + (cutoff / L)^6) of its amplitude, so waves much longer than the
// cutoff pass and waves much shorter are removed. Positions, the cutoff,
// boundary length scales and grid ends share one length unit (the caller's);
// derivatives are per that unit.
//
// The package is single-instance: one filter at a time, and a call replaces
// the previous analysis. Its messages (a rejected grid, too many
// observations, points outside the grid) are records on channel 6; its fatal
// stops (no point inside the grid, a filter-to-spacing ratio outside 2..15,
// too many nodes, a singular matrix) write their records there and end the
// program through the record layer, whose ending handler a host may set.
//
// Missing values are -999.0 (NaN counts as missing too).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spline {

// The six kinds of condition the analysis imposes at an end of the grid
// (n the outward normal, L the end's length scale):
//   zero         value zero                          (code 0)
//   flat         first derivative zero               (code 1)
//   natural      second derivative zero              (code 2)
//   decay        f + (L/2pi) df/dn = 0                (code 10)
//   wave         f + (L/2pi)^2 d2f/dn2 = 0            (code 20)
//   slope-decay  df/dn + (L/2pi) d2f/dn2 = 0          (code 21)
// `natural` keeps straight lines exactly and is the default.
enum class BoundaryKind : int {
  zero = 0,
  flat = 1,
  natural = 2,
  decay = 10,
  wave = 20,
  slope_decay = 21,
};

// The kind named `name` (one of the names above, or its numeric code).
std::optional<BoundaryKind> boundary_kind(std::string_view name);
// The name of a kind, as boundary_kind takes it.
std::string_view boundary_name(BoundaryKind kind);
// Every kind, in code order.
std::span<const BoundaryKind> boundary_kinds();
// Their names in that order, comma-separated: for a message that lists them.
std::string boundary_names();
// Whether the kind uses a length scale (decay, wave, slope-decay).
bool uses_length(BoundaryKind kind);

struct Boundary {
  BoundaryKind kind = BoundaryKind::natural;
  // Length scale L of decay, wave and slope-decay (position units); 0 takes
  // the cutoff wavelength. Other kinds ignore it.
  float length = 0;
};

// An evenly spaced node grid: `intervals` intervals from `first` to `last`.
struct Grid {
  float first = 0;
  float last = 0;
  int intervals = 0;
};

struct FilterSettings {
  float cutoff = 0;  // filter cutoff wavelength (position units)
  Boundary lower;    // at the first node
  Boundary upper;    // at the last node
  // The grid; without one the package's chooser takes the extent of the
  // usable observations and 2..15 node spacings per cutoff wavelength, at
  // least `min_ratio`, with no more nodes than observations.
  std::optional<Grid> grid;
  float min_ratio = 2.0f;
  // The chooser writes a summary record of the grid it found.
  bool report_grid = false;
};

// The observations: `values` holds `components` (1 or 2) columns of
// positions.size() values each, one column after the other. `weights` is
// empty (every weight 1) or one per position; weights above 1 act as 1, a
// weight of 0 leaves the point out, a negative weight is taken as 1.
struct Series {
  std::span<const float> positions;
  std::span<const float> values;
  std::span<const float> weights;
  int components = 1;
};

// The analysed field at one position. Positions outside the grid (or
// missing) get -999.0 for value and derivative.
struct FilterPoint {
  float position = 0;
  std::array<float, 2> value{};       // components 1 and 2 (2 unused for one)
  std::array<float, 2> derivative{};  // per position unit
};

struct FilterResult {
  // `ok`; `no_grid`: the chooser found no grid (it wrote why); `rejected`:
  // the analysis refused the observations (too many, or fewer than two
  // usable; `message` says which).
  enum class Status { ok, no_grid, rejected };
  Status status = Status::ok;
  std::string message;  // one line for a status other than ok
  Grid grid;            // the grid used
  int components = 1;
  std::vector<FilterPoint> points;
};

// Runs the whole filter: resets the package, chooses or takes the grid,
// analyses the series and evaluates the result at the nodes (`at` empty) or
// at the given positions. Series with more than two components, or a values
// array shorter than components x positions, are `rejected` without calling
// the package.
FilterResult filter(const Series& series, const FilterSettings& settings,
                    std::span<const float> at = {});

}  // namespace spline
