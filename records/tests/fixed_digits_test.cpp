// The exact fixed-form digits against std::to_chars, which they replace for
// the usual fields: random values across the whole range below 2^53,
// single-precision values widened as the layouts' F fields receive them,
// and exact halfway cases, which must round to even.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <algorithm>

#include "numeric.hpp"

namespace {

void expect_as_to_chars(double a, int d) {
  char want[1024];
  const auto r = std::to_chars(want, want + sizeof want, a, std::chars_format::fixed, d);
  char got[64];
  std::size_t len = 0;
  if (!rec::detail::fixed_digits(a, d, got, len)) {
    // Only a scaled value past 64 bits is left to std::to_chars.
    EXPECT_GT(a * std::pow(10.0, d), 1.8e19) << a << " with " << d << " decimals";
    return;
  }
  EXPECT_EQ(std::string(got, len), std::string(want, r.ptr)) << "value " << a << " with " << d << " decimals";
}

TEST(FixedDigits, SameTextAsToChars) {
  std::mt19937_64 rng(53);
  for (int d = 0; d <= 17; ++d) {
    for (int k = 0; k < 20000; ++k) {
      // Any double below 2^53, by its bits.
      const std::uint64_t bits = rng() % 0x4340000000000000ULL;
      double a = 0;
      std::memcpy(&a, &bits, sizeof a);
      expect_as_to_chars(a, d);
      // A float widened, of an everyday size.
      const float f = std::uniform_real_distribution<float>(0.0f, 2000.0f)(rng);
      expect_as_to_chars(static_cast<double>(f), d);
    }
  }
  // Exact halves at the last decimal: ties go to the even digit.
  for (const double tie : {0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1.0 / 1024, 12345.5, 0.0, 4503599627370495.5})
    for (int d = 0; d <= 17; ++d) expect_as_to_chars(tie, d);
  // Just above and just below one half of the last decimal, with the
  // scaled value a whole 2^64 below the point.
  for (const double near_half : {std::ldexp(922337203685479.0, -64), std::ldexp(922337203685477.0, -64)})
    for (int d = 0; d <= 17; ++d) expect_as_to_chars(near_half, d);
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
  }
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
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 8);
  const std::string text(buf, r.ptr);
  std::string digits = text.substr(0, 1) + text.substr(2, 8);
  const int X = std::stoi(text.substr(11));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (X < -4 || X >= 9) {
    const int aX = std::abs(X);
    return out + digits.substr(0, 1) + "." + digits.substr(1) + "E" + (X < 0 ? "-" : "+") + (aX < 10 ? "0" : "") +
           std::to_string(aX);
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
    expect_same(static_cast<double>(std::uniform_real_distribution<float>(-20000.0f, 20000.0f)(rng)));
    const double magnitude = std::exp(std::uniform_real_distribution<double>(-40.0, 40.0)(rng));
    expect_same(rng() % 2 == 0 ? magnitude : -magnitude);
  }
  for (const double x : {1.0, -1.0, 0.0, -0.0, 999999999.5, 999999999.4, 99999999.95, 9.9999999951, 1e9, 1e-5,
                         1e-4, 0.000099999999996, 1e100, -1e-300, 5e-324, 1.7976931348623157e308,
                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::nan("")})
    expect_same(x);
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

TEST(FixedDigits, LeavesTheRestToToChars) {
  char buf[64];
  std::size_t len = 0;
  EXPECT_FALSE(rec::detail::fixed_digits(9007199254740992.0, 2, buf, len));  // 2^53
  EXPECT_FALSE(rec::detail::fixed_digits(1.0, 18, buf, len));
  EXPECT_FALSE(rec::detail::fixed_digits(-1.0, 2, buf, len));
}

}  // namespace
