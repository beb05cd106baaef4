// The one place that holds the package's state: the shared areas and the
// saved state of the routine groups, side by side in one process-wide
// object of fixed size.
#include "spline/areas.hpp"

#include <memory>
#include <type_traits>

#include "state.hpp"

namespace spline {
namespace {

struct State {
  Sp2pric sp2pric;
  Sp2node sp2node;
  Sp2bcdc sp2bcdc;
  Sp2komp sp2komp;
  Sp2dtpt sp2dtpt;
  Big big;
  Sp2dchr sp2dchr;
  Sp2macq sp2macq;
  Sp2qrbg sp2qrbg;
  Pasdecc pasdecc;
  Little little;
  Means means;
  SettingsState settings;
  InversionState inversion;
  MatrixGroupState matrix_group;
  SplintState splint;
};
// A reset rebuilds the object where it stands; nothing has to be released.
static_assert(std::is_trivially_destructible_v<State>);

State& state() {
  static State s;
  return s;
}

}  // namespace

Sp2pric& sp2pric() { return state().sp2pric; }
Sp2node& sp2node() { return state().sp2node; }
Sp2bcdc& sp2bcdc() { return state().sp2bcdc; }
Sp2komp& sp2komp() { return state().sp2komp; }
Sp2dtpt& sp2dtpt() { return state().sp2dtpt; }
Big& big() { return state().big; }
Sp2dchr& sp2dchr() { return state().sp2dchr; }
Sp2macq& sp2macq() { return state().sp2macq; }
Sp2qrbg& sp2qrbg() { return state().sp2qrbg; }
Pasdecc& pasdecc() { return state().pasdecc; }
Little& little() { return state().little; }
Means& means() { return state().means; }
SettingsState& settings_state() { return state().settings; }
InversionState& inversion_state() { return state().inversion; }
MatrixGroupState& matrix_group_state() { return state().matrix_group; }
SplintState& splint_state() { return state().splint; }

void reset_areas() {
  // Constructed in place: a fresh copy assigned over it would occupy
  // about two megabytes of stack.
  State& s = state();
  std::destroy_at(&s);
  std::construct_at(&s);
}

}  // namespace spline
