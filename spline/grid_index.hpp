// The cut of a real grid coordinate to an integer index.
#pragma once

#include <algorithm>

#include "numeric_base/single_math.hpp"

namespace spline {

// Far beyond any grid, yet far enough from the integer limit that adding
// the few nodes of a basis support to an index cannot overflow.
inline constexpr int kIndexLimit = 1000000000;

// Truncates toward zero like a real-to-integer conversion, saturating at
// +-kIndexLimit; NaN gives 0.
inline int trunc_index(float v) { return std::clamp(numeric::int_part(v), -kIndexLimit, kIndexLimit); }

}  // namespace spline
