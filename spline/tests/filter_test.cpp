// The filter in one call: names of the boundary kinds, the straight line a
// natural end keeps, missing values, evaluation off the grid, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "spline/filter.hpp"

namespace spline {
namespace {

// Each boundary kind must parse from both its word and its numeric code, and print back as the
// word. Parsing is exact: an empty string, a different case, an underscore, a trailing space or an
// unused code such as "3" all give no value.
TEST(BoundaryKindNames, NamesAndCodesRoundTrip) {
  const struct {
    const char* name;
    const char* code;
    BoundaryKind kind;
  } rows[] = {{"zero", "0", BoundaryKind::zero},       {"flat", "1", BoundaryKind::flat},
              {"natural", "2", BoundaryKind::natural}, {"decay", "10", BoundaryKind::decay},
              {"wave", "20", BoundaryKind::wave},      {"slope-decay", "21", BoundaryKind::slope_decay}};
  for (const auto& r : rows) {
    EXPECT_EQ(boundary_kind(r.name), r.kind) << r.name;
    EXPECT_EQ(boundary_kind(r.code), r.kind) << r.code;
    EXPECT_EQ(boundary_name(r.kind), r.name);
  }
  EXPECT_EQ(boundary_kinds().size(), 6u);
  for (const char* bad : {"", "Natural", "3", "slope_decay", "natural "}) {
    EXPECT_FALSE(boundary_kind(bad).has_value()) << '"' << bad << '"';
  }
}

// Samples the straight line y = a + b*i at the integer positions 0 to n-1. For example, Line(61,
// 3, 0.5) runs from (0, 3) to (60, 33).
struct Line {
  std::vector<float> x, y;
  Line(int n, float a, float b) {
    for (int i = 0; i < n; ++i) {
      x.push_back(static_cast<float>(i));
      y.push_back(a + b * static_cast<float>(i));
    }
  }
};

TEST(Filter, NaturalEndsKeepAStraightLineAtNodesAndBetween) {
  const Line line(61, 3.0f, 0.5f);
  FilterSettings s;
  s.cutoff = 10;
  // The list includes -1 and 61, just outside the data range, plus the missing marker -999 and a
  // NaN. Each of these must come back as -999 in both value and derivative.
  const std::vector<float> at = {0.0f, 12.25f, 30.5f, 60.0f, -1.0f, 61.0f, -999.0f,
                                 std::numeric_limits<float>::quiet_NaN()};
  for (const bool nodes : {true, false}) {
    // An empty span asks for output at the grid nodes. The list `at` asks for output at the listed
    // positions.
    const FilterResult r = filter({line.x, line.y, {}, 1}, s, nodes ? std::span<const float>() : at);
    ASSERT_EQ(r.status, FilterResult::Status::ok);
    ASSERT_FALSE(r.points.empty());
    for (const FilterPoint& p : r.points) {
      // The isnan test is needed because every comparison with NaN is false, so a NaN position
      // would pass the range checks.
      if (p.position < r.grid.first || p.position > r.grid.last || std::isnan(p.position)) {
        // Off the grid, or no position: missing.
        EXPECT_EQ(p.value[0], -999.0f) << p.position;
        EXPECT_EQ(p.derivative[0], -999.0f) << p.position;
        continue;
      }
      EXPECT_NEAR(p.value[0], 3.0f + 0.5f * p.position, 2e-4f) << p.position;
      EXPECT_NEAR(p.derivative[0], 0.5f, 2e-5f) << p.position;
    }
    if (nodes) {
      // At the nodes there is one point per node, which is intervals + 1, and the first point sits
      // on grid.first.
      EXPECT_EQ(r.points.size(), static_cast<std::size_t>(r.grid.intervals) + 1);
      EXPECT_EQ(r.points.front().position, r.grid.first);
    }
  }
}

// The two series mark the same samples as unusable in different ways. In `line`, value 7 is -999
// and weight 9 is zero. In `marked`, both are NaN. The results must match exactly.
TEST(Filter, NanValuesAndWeightsCountAsMissing) {
  Line line(41, 1.0f, 0.25f);
  Line marked = line;
  std::vector<float> w(41, 1.0f), wmarked = w;
  marked.y[7] = std::numeric_limits<float>::quiet_NaN();
  line.y[7] = -999.0f;
  wmarked[9] = std::numeric_limits<float>::quiet_NaN();
  w[9] = 0.0f;
  FilterSettings s;
  s.cutoff = 8;
  // A fixed grid gives both calls the same nodes, so the points can be compared index by index.
  s.grid = Grid{0, 40, 10};
  const FilterResult a = filter({line.x, line.y, w, 1}, s);
  const FilterResult b = filter({marked.x, marked.y, wmarked, 1}, s);
  ASSERT_EQ(a.status, FilterResult::Status::ok);
  ASSERT_EQ(b.status, FilterResult::Status::ok);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_EQ(a.points[i].value[0], b.points[i].value[0]);
    EXPECT_EQ(a.points[i].derivative[0], b.points[i].derivative[0]);
  }
}

TEST(Filter, TwoComponentsAreAnalysedApart) {
  const Line u(41, 2.0f, 0.1f), v(41, -1.0f, -0.2f);
  std::vector<float> both = u.y;
  both.insert(both.end(), v.y.begin(), v.y.end());
  FilterSettings s;
  s.cutoff = 8;
  // For two components, the values hold all of the first component and then all of the second.
  // Here that is 82 values for 41 positions, and each line must be recovered on its own.
  const FilterResult r = filter({u.x, both, {}, 2}, s);
  ASSERT_EQ(r.status, FilterResult::Status::ok);
  for (const FilterPoint& p : r.points) {
    EXPECT_NEAR(p.value[0], 2.0f + 0.1f * p.position, 2e-4f);
    EXPECT_NEAR(p.value[1], -1.0f - 0.2f * p.position, 2e-4f);
  }
}

// Each rejection row breaks one rule. There are three components, a single value for 20 positions,
// a single weight, or three positions where two values are missing, leaving one usable.
TEST(Filter, RefusalsSayWhy) {
  const Line line(20, 0.0f, 1.0f);
  FilterSettings s;
  s.cutoff = 5;
  s.grid = Grid{0, 19, 9};
  const std::vector<float> one = {1.0f};
  const std::vector<float> missing = {-999.0f, 2.0f, -999.0f};
  const struct {
    Series series;
    FilterResult::Status status;
    const char* message;
  } rows[] = {
      {{line.x, line.y, {}, 3}, FilterResult::Status::rejected, "one or two components"},
      {{line.x, one, {}, 1}, FilterResult::Status::rejected, "fewer values than positions"},
      {{line.x, line.y, one, 1}, FilterResult::Status::rejected, "weights do not match"},
      {{std::span(line.x).first(3), missing, {}, 1}, FilterResult::Status::rejected,
       "fewer than two usable"},
  };
  for (const auto& r : rows) {
    const FilterResult got = filter(r.series, s);
    EXPECT_EQ(got.status, r.status) << r.message;
    // Only a phrase inside the message is checked, not the whole text.
    EXPECT_NE(got.message.find(r.message), std::string::npos) << got.message;
  }
}

}  // namespace
}  // namespace spline
