/*
 * Turns the caller's series into the spline package's single-precision arrays, with -999 for every
 * missing value, and drives the package in a fixed order: reset_areas, then a grid from vicsetup2
 * unless one is given, then vicspl, then spotval at each requested point. The analysis lives in
 * the package's shared areas between vicspl and spotval, so that order cannot change. The boundary
 * tables map each BoundaryKind to a name and a numeric code, both for parsing and for listing.
 */
#include "spline/filter.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

// Only the package's front door: the grid chooser, the analysis, the
// evaluation, and the reset of its shared areas.
#include "spline/spline.hpp"

namespace spline {
namespace {

struct KindName {
  BoundaryKind kind;
  std::string_view name;
  std::string_view code;
};

// boundary_kind matches the name or the code text, so "decay" and "10" both give decay.
constexpr KindName kKindNames[] = {
    {BoundaryKind::zero, "zero", "0"},       {BoundaryKind::flat, "flat", "1"},
    {BoundaryKind::natural, "natural", "2"}, {BoundaryKind::decay, "decay", "10"},
    {BoundaryKind::wave, "wave", "20"},      {BoundaryKind::slope_decay, "slope-decay", "21"},
};

// In code order; boundary_kinds and boundary_names both walk this array.
constexpr BoundaryKind kKinds[] = {BoundaryKind::zero,  BoundaryKind::flat, BoundaryKind::natural,
                                   BoundaryKind::decay, BoundaryKind::wave, BoundaryKind::slope_decay};

bool missing(float v) { return v == kMissing || std::isnan(v); }

// The package only recognises the exact value -999, so a NaN is turned into it.
float or_missing(float v) { return std::isnan(v) ? kMissing : v; }

}  // namespace

std::optional<BoundaryKind> boundary_kind(std::string_view name) {
  for (const KindName& k : kKindNames) {
    if (name == k.name || name == k.code) return k.kind;
  }
  return std::nullopt;
}

// A value that is not in the table, such as a cast integer, gives an empty view.
std::string_view boundary_name(BoundaryKind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  return {};
}

std::span<const BoundaryKind> boundary_kinds() { return kKinds; }

// Gives "zero, flat, natural, decay, wave, slope-decay".
std::string boundary_names() {
  std::string names;
  for (const BoundaryKind k : kKinds) {
    names += names.empty() ? "" : ", ";
    names += boundary_name(k);
  }
  return names;
}

bool uses_length(BoundaryKind kind) {
  return kind == BoundaryKind::decay || kind == BoundaryKind::wave || kind == BoundaryKind::slope_decay;
}

FilterResult filter(const Series& series, const FilterSettings& settings, std::span<const float> at) {
  FilterResult result;
  result.components = series.components;
  const std::size_t n = series.positions.size();
  // Returns a copy of the partly filled result, so `components` is already set in a rejection.
  const auto reject = [&](std::string message) {
    result.status = FilterResult::Status::rejected;
    result.message = std::move(message);
    return result;
  };
  if (series.components < 1 || series.components > kKdtDim) {
    return reject("a series has one or two components, not " + std::to_string(series.components));
  }
  const auto kdat = static_cast<std::size_t>(series.components);
  if (series.values.size() < n * kdat) return reject("fewer values than positions");
  if (!series.weights.empty() && series.weights.size() != n) {
    return reject("the weights do not match the positions in number");
  }
  // Keeps NXP and the value count n*kdat within int; with two components, any n above INT_MAX/2 is
  // rejected.
  if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()) / kdat) {
    return reject("too many observations");
  }

  // The package takes its inputs as single-precision arrays with -999 for
  // a missing value; a NaN weight leaves its point out.
  std::vector<float> positions(n), weights(n, 1.0f), values(n * kdat), flag(n, 0.0f);
  for (std::size_t j = 0; j < n; ++j) {
    positions[j] = or_missing(series.positions[j]);
    // A negative weight passes through unchanged; the package itself handles it.
    if (!series.weights.empty()) weights[j] = std::isnan(series.weights[j]) ? 0.0f : series.weights[j];
    for (std::size_t k = 0; k < kdat; ++k) {
      values[k * n + j] = or_missing(series.values[k * n + j]);
      // The grid chooser's extent covers only observations it can use.
      if (values[k * n + j] == kMissing) flag[j] = kMissing;
    }
  }
  const int NXP = static_cast<int>(n);
  const int KDAT = series.components;

  // Clears the previous analysis before the chooser or vicspl sees the shared areas.
  reset_areas();
  int IERR = 0;
  if (settings.grid) {
    result.grid = *settings.grid;
  } else {
    vicsetup2(positions, flag, NXP, settings.cutoff, result.grid.intervals, result.grid.first,
              result.grid.last, settings.min_ratio, IERR, settings.report_grid ? 1 : 0, kMissing);
    if (IERR != 0) {
      result.status = FilterResult::Status::no_grid;
      result.message = "no grid fits the observations and the cutoff wavelength";
      return result;
    }
  }

  // A zero or negative length takes the cutoff, e.g. length -1 with cutoff 50 gives 50.
  const auto length = [&](const Boundary& b) { return b.length > 0 ? b.length : settings.cutoff; };
  vicspl(positions, weights, values, NXP, NXP, KDAT, result.grid.first, result.grid.last,
         result.grid.intervals, settings.cutoff, static_cast<int>(settings.lower.kind),
         static_cast<int>(settings.upper.kind), length(settings.lower), length(settings.upper), IERR);
  // The earlier checks rule out the other rejections (components, array sizes), so only the count
  // of usable observations decides the message.
  if (IERR != 0) {
    std::size_t usable = 0;
    for (std::size_t j = 0; j < n; ++j) usable += !missing(positions[j]) && flag[j] != kMissing;
    return reject(usable < 2 ? "fewer than two usable observations"
                             : "more usable observations than the analysis holds (" +
                                   std::to_string(kLdxDim) + ")");
  }

  // Node positions as the package derives them, so that every node is
  // evaluated where the analysis put it.
  const Grid& g = result.grid;
  // The node spacing is derived as the package derives it: first 0, last 10 and 5 intervals give
  // nodes 0, 2, 4, 6, 8 and 10.
  const float DELTAY = (g.last - g.first) / static_cast<float>(g.intervals);
  std::vector<float> nodes;
  if (at.empty()) {
    nodes.resize(static_cast<std::size_t>(g.intervals) + 1);
    nodes[0] = g.first;
    for (std::size_t j = 1; j < nodes.size(); ++j) nodes[j] = g.first + static_cast<float>(j) * DELTAY;
    // `at` now views the local node vector, which lives until the function returns.
    at = nodes;
  }
  result.points.resize(at.size());
  for (std::size_t q = 0; q < at.size(); ++q) {
    FilterPoint& p = result.points[q];
    p.position = or_missing(at[q]);
    // Nodes lie on the grid by construction; a given position must be present and within [first,
    // last], so -999 always fails.
    const bool inside = nodes.empty() ? !missing(p.position) && p.position >= g.first && p.position <= g.last
                                      : true;
    if (!inside) {
      p.value = {kMissing, kMissing};
      p.derivative = {kMissing, kMissing};
      continue;
    }
    // With one component only value[0] and derivative[0] are filled; index 1 keeps its initial 0.
    spotval(p.position, KDAT, p.value, p.derivative);
  }
  return result;
}

}  // namespace spline
