/*
 * Checks the saturating integer cuts and the month step of numeric_base against hand-picked
 * values, running each cut case under both NaN rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric_base/calendar.hpp"
#include "numeric_base/single_math.hpp"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(IntPart, CutsTowardZeroSaturatesAndMapsNanAsAsked) {
  struct Case {
    float v;
    std::int32_t zero_rule, max_rule;
  };
  // 2147483648 is exactly 2^31, one past the integer maximum, so it saturates to kMax; -2^31 is
  // itself representable but still takes the saturating branch, which gives the same kMin.
  const Case cases[] = {
      {2.9f, 2, 2},
      {-2.9f, -2, -2},
      {2147483520.0f, 2147483520, 2147483520},  // largest float below 2^31
      {2147483648.0f, kMax, kMax},
      {-2147483648.0f, kMin, kMin},
      {INFINITY, kMax, kMax},
      {-INFINITY, kMin, kMin},
      {NAN, 0, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numeric::int_part(c.v), c.zero_rule) << c.v;
    EXPECT_EQ(numeric::int_part(c.v, numeric::kNanAsMax), c.max_rule) << c.v;
  }
}

TEST(NearestInt, HalvesGoAwayFromZero) {
  EXPECT_EQ(numeric::nearest_int(2.5f), 3);
  EXPECT_EQ(numeric::nearest_int(-2.5f), -3);
  // -0.4 rounds to -0, which cuts to plain 0.
  EXPECT_EQ(numeric::nearest_int(-0.4f), 0);
  EXPECT_EQ(numeric::nearest_int(NAN), 0);
  EXPECT_EQ(numeric::nearest_int(NAN, numeric::kNanAsMax), kMax);
}

TEST(NextMonth, RollsOverDecemberAndTheCentury) {
  struct Case {
    std::int32_t year, month, next_year, next_month;
  };
  // 99/12 steps to 0/1: the month wraps to January and the year after 99 wraps to 0.
  const Case cases[] = {{97, 11, 97, 12}, {97, 12, 98, 1}, {99, 12, 0, 1}, {0, 1, 0, 2}};
  for (const Case& c : cases) {
    std::int32_t y = c.year, m = c.month;
    numeric::next_month(y, m);
    EXPECT_EQ(y, c.next_year);
    EXPECT_EQ(m, c.next_month);
  }
}

}  // namespace
