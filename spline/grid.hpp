// Small helpers the routines share for addressing the grid and the stored
// observations.
#pragma once

#include <algorithm>

#include "numeric_base/single_math.hpp"
#include "spline/areas.hpp"

namespace spline {

// Far beyond any grid, yet far enough from the integer limit that adding
// the few nodes of a basis support to an index cannot overflow.
inline constexpr int kIndexLimit = 1000000000;

// Truncates toward zero like a real-to-integer conversion, saturating at
// +-kIndexLimit; NaN gives 0.
inline int trunc_index(float v) { return std::clamp(numeric::int_part(v), -kIndexLimit, kIndexLimit); }

// Node position Y(j), or 0 for an index outside the node table.
inline float node_y(int j) { return j >= 1 && j <= kNdim ? sp2node().Y(j) : 0.0f; }

// Number of observations held, however many were offered (LDX may exceed
// the table when too many arrived; only LDXDIM of them are stored).
inline int stored_count() {
  const int ldx = sp2dtpt().LDX;
  return ldx < kLdxDim ? ldx : kLdxDim;
}

}  // namespace spline
