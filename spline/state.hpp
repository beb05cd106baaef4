// Saved state of the package's routine groups: what a group keeps from one
// call to the next (the settings' boundary scales, the double-precision
// copies of the inversion, the band being accumulated, the tabulated basis
// of the range evaluation). It lives with the shared areas in one place
// (areas.cpp), so that a reset reaches every piece of state at once.
#pragma once

#include <array>

#include "records/fixed_text.hpp"
#include "spline/areas.hpp"

namespace spline {

// Saved state of the settings group: YBCWL(k) / (2 pi DELTAY), the boundary
// length scales in node spacings divided by 2 pi.
struct SettingsState {
  std::array<float, 2> ysbcpi{};
};
SettingsState& settings_state();

// Saved state of the inversion entry: double-precision copies of the matrix
// and of its inverse.
struct InversionState {
  DMatrix bsd;
  DMatrix csd;
};
InversionState& inversion_state();

// Saved state of the matrix group.
struct MatrixGroupState {
  BandRows rowm;  // band of BS as rows: rowm(j, d) = BS(j, j+d-1)
  int ld = 0;     // stored points already accumulated
  float dy0 = 0;  // 1/DELTAY
};
MatrixGroupState& matrix_group_state();

// Saved state of the splint group.
struct SplintState {
  enum class In { replace, add, negate_then_add };
  enum class First { interior_only, first_node_and_interior };
  enum class Last { none, endpoint_and_last_interval, last_interval_first_subpoint };

  int nx = 0;        // NX-1
  int nx1 = 0;       // NX-2
  int first = 1;     // first node of the evaluation range
  int nb = 0;        // last node of the evaluation range
  int jx = 0;        // sub-points per interval
  int nail = 2;      // first node of the interior formula
  int nbil1 = 1;     // last node of the interior formula, first sub-point
  int nbil2 = 1;     // last node of the interior formula, other sub-points
  int nfdim0 = 0;    // output points required
  int jxbf0 = 0;     // jx at the last splintd
  In in_mode = In::replace;
  bool negate_out = false;
  First first_part = First::interior_only;
  Last last_part = Last::none;
  float yb1[8][4]{};   // [p-1][i-1]: basis 1..3 over the first interval (i = 2..4)
  float ybn[8][4]{};   // basis 2..5 over the interval from Y(3)
  float ybx[8][3]{};   // basis NX-2..NX over the last interval
  float ybxx[2]{};     // basis NX-1, NX at the last node
  rec::FixedText<7> routine{"SPLINT "};
};
SplintState& splint_state();

}  // namespace spline
