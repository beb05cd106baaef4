// Internal to the spline library and its tests.
#pragma once

namespace spline {

// The inversion's element loops exist for vector widths of 2, 4 and 8
// doubles; the widest the processor runs is used. For tests: limits the
// width to `lanes` (0 lifts the limit) and returns the width now in use.
int limit_inversion_lanes(int lanes);

}  // namespace spline
