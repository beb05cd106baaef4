// Cutting the flown line at the 180th meridian for GeoJSON.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "export.hpp"

namespace {

using trackexport::LatLon;
using Pieces = std::vector<std::vector<LatLon>>;

struct Case {
  const char* what;
  std::vector<LatLon> line;  // unwrapped longitudes, as the reader gives them
  Pieces expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SplitAtAntimeridian : public testing::TestWithParam<Case> {};

TEST_P(SplitAtAntimeridian, CutsWhereTheLineCrosses) {
  const Case& c = GetParam();
  const Pieces got = trackexport::split_at_antimeridian(c.line);
  ASSERT_EQ(got.size(), c.expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].size(), c.expected[k].size()) << "piece " << k;
    for (std::size_t i = 0; i < got[k].size(); ++i) {
      EXPECT_DOUBLE_EQ(got[k][i].lat, c.expected[k][i].lat) << "piece " << k << " point " << i;
      EXPECT_DOUBLE_EQ(got[k][i].lon, c.expected[k][i].lon) << "piece " << k << " point " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitAtAntimeridian,
    testing::Values(
        Case{"no crossing stays one piece",
             {{25.0, -80.0}, {26.0, -76.0}, {25.0, -80.0}},
             {{{25.0, -80.0}, {26.0, -76.0}, {25.0, -80.0}}}},
        // Westward from 170 W to 170 E: the latitude at the meridian lies
        // halfway, and the pieces meet there from both sides.
        Case{"westward crossing",
             {{10.0, -170.0}, {20.0, -190.0}},
             {{{10.0, -170.0}, {15.0, -180.0}}, {{15.0, 180.0}, {20.0, 170.0}}}},
        Case{"eastward crossing",
             {{-10.0, 175.0}, {-20.0, 185.0}},
             {{{-10.0, 175.0}, {-15.0, 180.0}}, {{-15.0, -180.0}, {-20.0, -175.0}}}},
        Case{"out and back gives three pieces",
             {{0.0, -170.0}, {0.0, -190.0}, {0.0, -170.0}},
             {{{0.0, -170.0}, {0.0, -180.0}}, {{0.0, 180.0}, {0.0, 170.0}, {0.0, 180.0}},
              {{0.0, -180.0}, {0.0, -170.0}}}},
        // A turn point on the meridian itself ends one piece and starts the
        // next, with no interpolated point.
        Case{"vertex on the meridian",
             {{5.0, -175.0}, {6.0, -180.0}, {7.0, -185.0}},
             {{{5.0, -175.0}, {6.0, -180.0}}, {{6.0, 180.0}, {7.0, 175.0}}}}),
    [](const testing::TestParamInfo<Case>& param) {
      std::string name = param.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
