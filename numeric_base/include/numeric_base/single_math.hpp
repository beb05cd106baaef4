// Single-precision arithmetic the libraries share.
//
// The toolkit computes in single precision but takes its transcendental
// functions (sine, cosine, arc tangent, logarithms, exponentials, powers) in
// double precision and rounds the result back to single once, so the digits
// it prints do not depend on the platform's float library.
//
// Truncation to a 32-bit integer saturates at the ends of the integer range
// instead of being undefined, so garbage dates, times and distances never
// crash a caller. NaN has no integer part; what it becomes is the caller's
// choice, because the callers need different things: 0 for dates, times and
// grid indices (an empty part), the integer maximum for printed table fields
// (a field too narrow for it prints asterisks).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace numeric {

static_assert(std::numeric_limits<float>::is_iec559, "IEEE single precision is required");

// Rounds a double-precision result to single (overflow gives infinity).
inline float single(double v) { return static_cast<float>(v); }

inline float sin_d(float a) { return single(std::sin(static_cast<double>(a))); }
inline float cos_d(float a) { return single(std::cos(static_cast<double>(a))); }
inline float atan2_d(float y, float x) {
  return single(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float log10_d(float v) { return single(std::log10(static_cast<double>(v))); }
inline float log_d(float v) { return single(std::log(static_cast<double>(v))); }
inline float exp_d(float v) { return single(std::exp(static_cast<double>(v))); }
// base to the power exponent.
inline float pow_d(float base, float exponent) {
  return single(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
// 10 to the power v.
inline float pow10_d(float v) { return pow_d(10.0f, v); }

// What NaN becomes when it is cut to an integer.
inline constexpr std::int32_t kNanAsZero = 0;
inline constexpr std::int32_t kNanAsMax = std::numeric_limits<std::int32_t>::max();

// Integer part (truncation toward zero) as a 32-bit integer. Values beyond
// the integer range saturate at its ends; NaN gives `nan_value`.
inline std::int32_t int_part(float v, std::int32_t nan_value = kNanAsZero) {
  if (std::isnan(v)) return nan_value;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Nearest integer, halves rounded away from zero; saturating as int_part.
inline std::int32_t nearest_int(float v, std::int32_t nan_value = kNanAsZero) {
  return int_part(std::round(v), nan_value);
}

}  // namespace numeric
