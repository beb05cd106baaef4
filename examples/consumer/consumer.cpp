// An analyst's program on the installed libraries: decodes a file of
// dropsonde messages into level records, then low-pass filters a series
// along a flight leg with the spline analysis.
//
// Usage: consumer MESSAGES
#include <cmath>
#include <cstdio>
#include <vector>

#include "recon/recon.hpp"
#include "records/records.hpp"
#include "spline/spline.hpp"

namespace {

// Decodes every dropsonde message in `path` (year 26, month 8, a message
// day below 25 falls in September; platform 2) onto standard output.
void decode_dropsondes(const char* path) {
  rec::open(recon::kMessageUnit, path, "OLD");
  recon::decode_messages(recon::MessageKind::drop, rec::kStdout, 26, 8, 25, 2);
  rec::close(recon::kMessageUnit);
}

// A flight-level series along a 600 km leg, one value per km: a 300 km wave
// with a 20 km ripple on it. Filtered with a 60 km cutoff wavelength, the
// analysis keeps the long wave and takes out the ripple.
void filter_leg() {
  constexpr int kCount = 601;
  constexpr float kTwoPi = 6.2831853f;
  constexpr float kCutoff = 60.0f;  // km
  std::vector<float> position(kCount), weight(kCount, 1.0f), value(kCount);
  for (int i = 0; i < kCount; ++i) {
    const auto x = static_cast<float>(i);
    position[static_cast<std::size_t>(i)] = x;
    value[static_cast<std::size_t>(i)] =
        10.0f * std::sin(kTwoPi * x / 300.0f) + 2.0f * std::sin(kTwoPi * x / 20.0f);
  }

  // The grid chooser picks the node spacing for the cutoff (at least two
  // spacings per cutoff wavelength); then one analysis with the first kind
  // of boundary condition at both ends.
  int intervals = 0, ierr = 0;
  float first = 0.0f, last = 0.0f;
  spline::vicsetup(position, kCount, kCutoff, intervals, first, last, 2.0f, ierr, 0);
  if (ierr != 0) return;
  spline::vicspl(position, weight, value, kCount, kCount, 1, first, last, intervals, kCutoff, 1, 1,
                 0.0f, 0.0f, ierr);
  if (ierr != 0) return;

  rec::write(rec::kStdout, "(A,I4,A,F7.1,A,F7.1)",
             {" grid: ", intervals, " intervals from ", first, " to ", last});
  // At crests and troughs of the ripple, where the observation is 2 off
  // the long wave.
  rec::write(rec::kStdout, "(A)",
             {"       km      observed     long wave      filtered    derivative"});
  for (int km = 5; km <= 595; km += 50) {
    const auto x = static_cast<float>(km);
    float filtered = 0.0f, derivative = 0.0f;
    spline::spotval(x, 1, std::span<float>(&filtered, 1), std::span<float>(&derivative, 1));
    const float long_wave = 10.0f * std::sin(kTwoPi * x / 300.0f);
    rec::write(rec::kStdout, "(F9.1,4F14.4)",
               {x, value[static_cast<std::size_t>(km)], long_wave, filtered, derivative});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: consumer MESSAGES\n", stderr);
    return 2;
  }
  decode_dropsondes(argv[1]);
  filter_leg();
  rec::stop();
}
