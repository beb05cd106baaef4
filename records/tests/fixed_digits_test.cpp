// Fixed and free-form numbers edited from exact integer arithmetic on the
// value's bits, against the plain editing from std::to_chars that they
// replace: random values across the whole range below 2^53 and past it,
// single-precision values widened as the layouts' F fields receive them,
// exact halfway cases (which round to even), signs, values that round to
// zero, and fields too narrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numeric.hpp"

namespace {

// Fw.d edited plainly: the fixed text std::to_chars gives for the
// magnitude, the point always written, a minus sign only on a value that
// does not round to zero, the 0 before the point dropped when that is what
// makes it fit, asterisks when nothing does.
std::string reference_fixed(double x, int w, int d) {
  if (w <= 0) return "";
  const auto uw = static_cast<std::size_t>(w);
  if (!std::isfinite(x)) return std::string(uw, '*');
  static char buf[2048];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, d);
  std::string text(buf, r.ptr);
  if (d == 0) text += '.';
  const bool minus = std::signbit(x) && text.find_first_of("123456789") != std::string::npos;
  const std::size_t sign = minus ? 1 : 0;
  if (text.size() + sign > uw) {
    if (text.size() + sign == uw + 1 && text[0] == '0') {
      text.erase(0, 1);
    } else {
      return std::string(uw, '*');
    }
  }
  return std::string(uw - text.size() - sign, ' ') + (minus ? "-" : "") + text;
}

void expect_as_reference(double x, int d) {
  for (const int w : {70, 40, 12, 8, 6, 4, 2, 1}) {
    std::string got;
    rec::detail::edit_fixed(got, x, w, d);
    EXPECT_EQ(got, reference_fixed(x, w, d)) << "value " << x << " as F" << w << "." << d;
  }
}

TEST(FixedDigits, FixedFieldsAsToChars) {
  std::mt19937_64 rng(53);
  for (int d = 0; d <= 17; ++d) {
    for (int k = 0; k < 4000; ++k) {
      // Any double below 2^56 (a few past 2^53), by its bits, either sign.
      const std::uint64_t bits = rng() % 0x4370000000000000ULL;
      double a = 0;
      std::memcpy(&a, &bits, sizeof a);
      expect_as_reference(rng() % 2 == 0 ? a : -a, d);
      // A float widened, of an everyday size.
      const float f = std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(rng);
      expect_as_reference(static_cast<double>(f), d);
    }
  }
  // Exact halves at the last decimal (ties go to the even digit), values
  // just above and below one half with the scaled value 2^64 below the
  // point, zeros of both signs, and what is not finite.
  for (const double x :
       {0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1.0 / 1024, 12345.5, 0.0, -0.0, -0.004,
        4503599627370495.5, std::ldexp(922337203685479.0, -64), std::ldexp(922337203685477.0, -64),
        1e300, -1e-300, std::numeric_limits<double>::infinity(), std::nan("")})
    for (int d = 0; d <= 17; ++d) expect_as_reference(x, d);
}

TEST(FixedDigits, IntegerFields) {
  // Iw and Iw.m against the text of std::to_string.
  const auto reference = [](std::int32_t v, int w, int m) {
    std::string digits =
        (m == 0 && v == 0) ? "" : std::to_string(std::abs(static_cast<long long>(v)));
    if (m > 0 && digits.size() < static_cast<std::size_t>(m))
      digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    if (v < 0) digits.insert(0, "-");
    if (w <= 0) return std::string();
    if (digits.size() > static_cast<std::size_t>(w))
      return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - digits.size(), ' ') + digits;
  };
  for (const std::int32_t v : {0, 1, -1, 9, 10, -99, 12345, -2147483647 - 1, 2147483647})
    for (const int w : {0, 1, 2, 3, 5, 12, 40, 70})
      for (const int m : {-1, 0, 1, 3, 6, 32, 33}) {
        std::string got;
        rec::detail::edit_int(got, v, w, m);
        EXPECT_EQ(got, reference(v, w, m)) << v << " as I" << w << "." << m;
      }
}

// A single-precision value under a short F field, edited from the float's
// bits, against the general edit of the value widened to double. Where
// the short edit declines, it must leave the field alone and the case
// must be one it is allowed to leave (a field too narrow, a value it does
// not cover); where it edits, every character must be the same.
void expect_float_as_general(float f) {
  for (std::size_t w = 1; w <= 10; ++w) {
    for (int d = 0; d <= 4; ++d) {
      std::string want;
      rec::detail::edit_fixed(want, static_cast<double>(f), static_cast<int>(w), d);
      char buf[24];
      std::memset(buf, '#', sizeof buf);
      const bool took = rec::detail::edit_float_fixed_into(buf + 8, w, f, d);
      const std::string got(buf + 8, w);
      const std::string around = std::string(buf, 8) + std::string(buf + 8 + w, sizeof buf - 8 - w);
      EXPECT_EQ(around, std::string(sizeof buf - w, '#')) << f << " as F" << w << "." << d;
      if (took) {
        EXPECT_EQ(got, want) << f << " as F" << w << "." << d;
        continue;
      }
      EXPECT_EQ(got, std::string(w, '#')) << f << " as F" << w << "." << d;
      const std::size_t first = want.find_first_not_of(" -");
      const bool allowed = w > 8 || d > 3 || !std::isfinite(f) || std::fabs(f) >= 8388608.0f ||
                           want.find('*') != std::string::npos ||
                           (first != std::string::npos && want[first] == '.');
      EXPECT_TRUE(allowed) << f << " as F" << w << "." << d << " declined, general gives " << want;
    }
  }
}

TEST(FixedDigits, ShortFloatFieldsAsGeneralEdit) {
  // clang-format off
  const float kTricky[] = {
      0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.25f, 0.75f, 0.125f, 0.375f, -0.625f, 0.0625f, 0.3125f,
      0.05f, -0.05f, 0.15f, 0.25f, 0.35f, 2.675f, 1.005f, -0.004f, -0.0004f, -0.0005f, 0.0005f, 0.00049999f,
      12.5f, 13.5f, 1234.5f, 1234.25f, -80.25f, 25.5f, 999.7f, 999.95f, -999.95f, 9999.95f, 99999.95f,
      -99.95f, 99.995f, 0.9999f, 0.99995f, 0.995f, 9.5f, 99.5f, 999.5f, 9999.5f, 99999.5f, 999999.5f,
      9999999.0f, -9999999.0f, 8388607.5f, 8388607.0f, 8388608.0f, 12345678.0f, 1e9f, -1e9f, 3.4e38f,
      1e-45f, -1e-45f, 1.17549435e-38f, 0x1p-39f, 0x1p-40f, 0x1.8p-11f, 0x1p-11f, 1013.2f, -56.3f,
      8520.0f, -99.0f, -999.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f, 10000000.0f,
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN()};
  // clang-format on
  for (const float f : kTricky) expect_float_as_general(f);
  // Exact halves at the last decimal of every d, around zero and past it.
  for (int k = -20000; k <= 20000; k += 7) {
    expect_float_as_general(static_cast<float>(k) + 0.5f);
    expect_float_as_general(static_cast<float>(k) / 20.0f);
    expect_float_as_general(static_cast<float>(k) / 200.0f);
    expect_float_as_general(static_cast<float>(k) / 2000.0f);
  }
  std::mt19937_64 rng(23);
  for (int k = 0; k < 30000; ++k) {
    // Any float below 2^24 by its bits, either sign, and everyday values.
    const auto bits =
        static_cast<std::uint32_t>(rng() % 0x4B800000u) | (rng() % 2 == 0 ? 0u : 0x80000000u);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    expect_float_as_general(f);
    expect_float_as_general(std::uniform_real_distribution<float>(-20000.0f, 20000.0f)(rng));
    expect_float_as_general(std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng));
  }
}

// Nine significant digits of free-form reals against std::to_chars in
// scientific form: everyday values, values a rounding carries into the
// next decade, and exact halves at the ninth digit.
void expect_nine_digits_as_to_chars(double a) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 8);
  const std::string text(buf, r.ptr);
  std::string want = text.substr(0, 1) + text.substr(2, 8);
  const int want_x = std::stoi(text.substr(11));
  std::string got;
  int x = 0;
  rec::detail::nine_digits(a, got, x);
  EXPECT_EQ(got, want) << text;
  EXPECT_EQ(x, want_x) << text;
}

TEST(FixedDigits, NineSignificantDigitsAsToChars) {
  std::mt19937_64 rng(9);
  for (int k = 0; k < 200000; ++k) {
    const float f = std::uniform_real_distribution<float>(-9000.0f, 9000.0f)(rng);
    if (f != 0.0f) expect_nine_digits_as_to_chars(std::fabs(static_cast<double>(f)));
    expect_nine_digits_as_to_chars(std::exp(std::uniform_real_distribution<double>(-30.0, 30.0)(rng)));
    // Single-precision values across every decade up to 10^9.
    expect_nine_digits_as_to_chars(static_cast<double>(
        static_cast<float>(std::exp(std::uniform_real_distribution<double>(0.0, 20.8)(rng)))));
  }
  // Single-precision values with ten significant digits ending in 5: exact
  // ties at the ninth digit.
  for (const float f : {1048576.125f, 1048576.375f, 4194303.75f, 2097151.625f, 999999936.0f,
                        536870912.0f, 1.00000012f, 9.99999905f})
    expect_nine_digits_as_to_chars(static_cast<double>(f));
  for (const double a : {1.0, 9.9999999949999999, 9.999999995, 9.9999999950000001, 99999999.95, 999999999.4,
                         999999999.5, 999999999.6, 1e8, 1e9 - 1, 123456788.5, 123456789.5, 1.000000005, 0.999999999})
    expect_nine_digits_as_to_chars(a);
}

// The free-form text of a real, written plainly from std::to_chars's nine
// significant digits: the form the record layer's own editing must give.
std::string reference_list_real(double x) {
  std::string out = x < 0 ? " -" : "  ";
  if (std::isnan(x)) return out + "NaN";
  if (std::isinf(x)) return out + "Infinity";
  if (x == 0.0) return out + "0.";
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 8);
  const std::string text(buf, r.ptr);
  std::string digits = text.substr(0, 1) + text.substr(2, 8);
  const int X = std::stoi(text.substr(11));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (X < -4 || X >= 9) {
    const int aX = std::abs(X);
    return out + digits.substr(0, 1) + "." + digits.substr(1) + "E" + (X < 0 ? "-" : "+") +
           (aX < 10 ? "0" : "") + std::to_string(aX);
  }
  if (X >= 0) {
    const auto whole = static_cast<std::size_t>(X) + 1;
    std::string w = digits.substr(0, std::min(whole, digits.size()));
    w.append(whole - w.size(), '0');
    return out + w + "." + (digits.size() > whole ? digits.substr(whole) : "");
  }
  return out + "0." + std::string(static_cast<std::size_t>(-X - 1), '0') + digits;
}

TEST(FixedDigits, FreeFormRealsAsReference) {
  std::mt19937_64 rng(31);
  const auto expect_same = [](double x) {
    std::string got;
    rec::detail::list_real(got, x);
    EXPECT_EQ(got, reference_list_real(x)) << x;
  };
  for (int k = 0; k < 100000; ++k) {
    expect_same(
        static_cast<double>(std::uniform_real_distribution<float>(-20000.0f, 20000.0f)(rng)));
    const double magnitude = std::exp(std::uniform_real_distribution<double>(-40.0, 40.0)(rng));
    expect_same(rng() % 2 == 0 ? magnitude : -magnitude);
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Ties, the ends of the decades, the largest single-precision values below
  // 10^9 and below 1, the extremes.
  for (const double x : {999999999.5, 999999999.4, 99999999.95, 9.9999999951, 0.000099999999996})
    expect_same(x);
  for (const double x : {1.0, -1.0, 0.0, -0.0, 1e9, 1e-5, 1e-4, 999999936.0, 16777215.0})
    expect_same(x);
  for (const double x : {0.99999994039535522, 1e100, -1e-300, 5e-324, 1.7976931348623157e308})
    expect_same(x);
  for (const double x : {inf, -inf, std::nan("")}) expect_same(x);
}

// Digits read from text turned into a value: short mantissas with small
// powers of ten take one exact multiplication or division, and must land
// on the double std::from_chars finds for the same text.
TEST(FixedDigits, DecimalTextAsFromChars) {
  std::mt19937_64 rng(77);
  for (int k = 0; k < 200000; ++k) {
    rec::detail::DecimalText t;
    const int n = 1 + static_cast<int>(rng() % 17);
    const int point = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
    std::string text;
    for (int i = 0; i < n; ++i) {
      const char c = static_cast<char>('0' + rng() % 10);
      text.push_back(c);
      t.add_digit(c, i >= point);
    }
    const long long exponent = static_cast<long long>(rng() % 60) - 30;
    t.exponent10 += exponent;
    t.negative = rng() % 2 == 0;
    text = (t.negative ? "-" : "") + text.substr(0, static_cast<std::size_t>(point)) + "." +
           text.substr(static_cast<std::size_t>(point)) + "e" + std::to_string(exponent);
    double want = 0;
    std::from_chars(text.data(), text.data() + text.size(), want);
    const double got = t.value();
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << " gave " << got;
  }
}

}  // namespace
