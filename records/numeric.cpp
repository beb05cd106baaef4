// Number editing for the record layer. Digits always come from the exact
// binary value, correctly rounded with exact ties to even: through
// std::to_chars, or, for the usual fixed fields, through exact integer
// arithmetic on the value's bits (scaled_integer); nothing here computes
// digits by scaling in floating point.
#include "numeric.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace rec::detail {
namespace {

// Large enough for any double in fixed form with the widths the parser admits
// (at most 309 integer digits, a point and 500 fraction digits).
constexpr std::size_t kBuf = 1024;

void asterisks(std::string& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

}  // namespace

namespace {

// a = m * 2^e exactly; a * 10^d is then (m * 10^d) / 2^-e, computed in 128
// bits and rounded to the nearest integer, ties to even: the same rounding
// std::to_chars applies to the exact value. False for a outside [0, 2^53),
// d outside 0..17, and a result past 64 bits.
bool scaled_integer(double a, int d, std::uint64_t& out) {
  __extension__ typedef unsigned __int128 Wide;
  // The largest integer that 10^d times stays within 64 bits, known ahead
  // rather than found by a division per field.
  static constexpr auto kFits = [] {
    std::array<std::uint64_t, 18> fits{};
    std::uint64_t p = 1;
    for (std::size_t k = 0; k < fits.size(); ++k, p *= 10)
      fits[k] = std::numeric_limits<std::uint64_t>::max() / p;
    return fits;
  }();
  static constexpr std::uint64_t kPow10[] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL};
  if (d < 0 || d > 17 || !(a >= 0.0) || !std::isfinite(a)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (1ULL << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  if (e > 0) return false;  // 2^53 and above: left to std::to_chars
  if (m == 0) {
    out = 0;
    return true;
  }
  // Trailing zero bits of m change nothing but the scale: a float widened
  // to double has 29 of them, and what is left times 10^d then usually
  // fits in 64 bits, where the same rounding costs much less.
  const int tz = std::countr_zero(m);
  const std::uint64_t m_odd = m >> tz;
  const int shift_odd = -e - tz;
  if (shift_odd <= 0) {
    // a is a whole number below 2^53: exact, nothing to round.
    const std::uint64_t whole = m_odd << -shift_odd;
    if (whole > kFits[static_cast<std::size_t>(d)]) return false;
    out = whole * kPow10[d];
    return true;
  }
  if (m_odd <= kFits[static_cast<std::size_t>(d)]) {
    const std::uint64_t small = m_odd * kPow10[d];
    if (shift_odd >= 64) {
      // Below 1: it rounds up only when above one half (2^63 at a shift
      // of 64; at larger shifts the product never reaches one half).
      out = shift_odd == 64 && small > (1ULL << 63) ? 1 : 0;
      return true;
    }
    std::uint64_t q = small >> shift_odd;
    const std::uint64_t rest = small - (q << shift_odd);
    const std::uint64_t half = 1ULL << (shift_odd - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    out = q;
    return true;
  }
  const Wide product = static_cast<Wide>(m) * kPow10[d];  // below 2^110
  const int shift = -e;
  Wide q = 0;
  if (shift == 0) {
    q = product;
  } else if (shift < 128) {
    q = product >> shift;
    const Wide rest = product - (q << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  if ((q >> 64) != 0) return false;
  out = static_cast<std::uint64_t>(q);
  return true;
}

// The decimal digits of v, most significant first, into buf (20 at most);
// returns how many (one for zero). Two digits a step, from a table.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last two decimal digits of v, in front of `at`; v loses them.
inline char* put_pair_back(std::uint64_t& v, char* at) {
  const auto pair = static_cast<std::size_t>(v % 100) * 2;
  v /= 100;
  at -= 2;
  at[0] = kPairs[pair];
  at[1] = kPairs[pair + 1];
  return at;
}

// All the decimal digits of v (one for zero) in front of `at`; returns
// where they start.
inline char* put_number_back(std::uint64_t v, char* at) {
  while (v >= 100) at = put_pair_back(v, at);
  if (v >= 10) return put_pair_back(v, at);
  *--at = static_cast<char>('0' + v);
  return at;
}

std::size_t put_digits(std::uint64_t v, char* buf) {
  char rev[20];
  char* const end = rev + sizeof rev;
  const char* at = put_number_back(v, end);
  const auto n = static_cast<std::size_t>(end - at);
  std::memcpy(buf, at, n);
  return n;
}

}  // namespace

void edit_int_into(char* field, std::size_t w, std::int32_t v, int m) {
  if (w <= 64 && m <= 32) {
    // Built right-aligned at the end of a row of blanks, as a fixed field.
    char text[64];
    std::memset(text, ' ', sizeof text);
    char* const end = text + sizeof text;
    char* at = end;
    std::uint64_t mag = v < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v))
                              : static_cast<std::uint64_t>(v);
    if (!(m == 0 && v == 0)) at = put_number_back(mag, at);  // Iw.0: blanks for zero
    while (end - at < m) *--at = '0';
    if (v < 0) *--at = '-';
    if (static_cast<std::size_t>(end - at) > w) {
      std::memset(field, '*', w);
      return;
    }
    copy_short(field, end - w, w);
    return;
  }
  char digits[16];
  const std::uint64_t mag = v < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v))
                                  : static_cast<std::uint64_t>(v);
  std::size_t len = 0;
  if (!(m == 0 && v == 0))
    len = put_digits(mag, digits);  // Iw.0 writes nothing but blanks for zero
  const std::size_t nd = m > 0 ? std::max(len, static_cast<std::size_t>(m)) : len;
  const std::size_t n = nd + (v < 0 ? 1 : 0);
  if (n > w) {
    std::memset(field, '*', w);
    return;
  }
  std::size_t at = w - n;
  std::memset(field, ' ', at);
  if (v < 0) field[at++] = '-';
  std::memset(field + at, '0', nd - len);
  std::memcpy(field + at + (nd - len), digits, len);
}

void edit_int(std::string& out, std::int32_t v, int w, int m) {
  if (w <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(w));
  edit_int_into(out.data() + start, static_cast<std::size_t>(w), v, m);
}

bool edit_fixed_into(char* field, std::size_t w, double x, int d) {
  std::uint64_t q = 0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (d >= 0 && d <= 3 && biased >= 1075 - 63 && biased < 1075) {
    // The everyday field: at most three decimals of a value from 2^-11 up
    // to 2^52. The mantissa times 10^d stays below 2^63, so the scaled
    // value and its rounding (to nearest, ties to even) are exact in 64
    // bits without the general path's checks.
    static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000};
    const std::uint64_t product =
        ((bits & ((1ULL << 52) - 1)) | (1ULL << 52)) * kScale[static_cast<std::size_t>(d)];
    const int shift = 1075 - biased;  // 1 to 63
    q = product >> shift;
    const std::uint64_t rest = product & ((1ULL << shift) - 1);
    const std::uint64_t half = 1ULL << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  } else {
    if (!std::isfinite(x)) {
      std::memset(field, '*', w);
      return true;
    }
    if (!scaled_integer(std::fabs(x), d, q)) return false;
  }
  // A negative value that rounds to zero, and negative zero, carry no sign.
  const bool minus = std::signbit(x) && q != 0;
  // The field is built right-aligned at the end of a row of blanks: the
  // fraction's digits from the last one back, the point (always written),
  // the whole part (a 0 at least), the sign. At most 17 + 1 + 20
  // characters are written, so a blank always stands before them.
  char text[64];
  std::memset(text, ' ', sizeof text);
  char* const end = text + sizeof text;
  char* at = end;
  int k = d;
  for (; k >= 2; k -= 2) at = put_pair_back(q, at);
  if (k == 1) {
    *--at = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  *--at = '.';
  at = put_number_back(q, at);
  auto len = static_cast<std::size_t>(end - at);
  const std::size_t sign = minus ? 1 : 0;
  if (len + sign > w) {
    if (len + sign == w + 1 && *at == '0') {  // drop the 0 before the point
      ++at;
      --len;
    } else {
      std::memset(field, '*', w);
      return true;
    }
  }
  if (minus) at[-1] = '-';
  if (w <= sizeof text) {
    copy_short(field, end - w, w);
  } else {
    std::memset(field, ' ', w - len - sign);
    std::memcpy(field + (w - len - sign), at - sign, len + sign);
  }
  return true;
}

void edit_fixed(std::string& out, double x, int w, int d) {
  if (w <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(w));
  if (edit_fixed_into(out.data() + start, static_cast<std::size_t>(w), x, d)) return;
  out.resize(start);
  // Digits past what the exact arithmetic covers: from std::to_chars.
  std::string buf(kBuf, '\0');
  const auto r =
      std::to_chars(buf.data(), buf.data() + kBuf - 1, std::fabs(x), std::chars_format::fixed, d);
  if (r.ec != std::errc()) {
    asterisks(out, w);
    return;
  }
  std::size_t len = static_cast<std::size_t>(r.ptr - buf.data());
  if (d == 0) buf[len++] = '.';  // the point is always written
  bool nonzero = false;
  for (std::size_t i = 0; i < len; ++i) nonzero |= (buf[i] >= '1' && buf[i] <= '9');
  // A negative value that rounds to zero, and negative zero, carry no sign.
  const bool minus = std::signbit(x) && nonzero;
  const std::size_t n = len + (minus ? 1 : 0);
  const auto uw = static_cast<std::size_t>(w);
  const char* text = buf.data();
  if (n > uw) {
    if (n == uw + 1 && buf[0] == '0') {  // drop the 0 before the point
      ++text;
      --len;
    } else {
      asterisks(out, w);
      return;
    }
  }
  out.append(uw - len - (minus ? 1 : 0), ' ');
  if (minus) out.push_back('-');
  out.append(text, len);
}

void edit_exp(std::string& out, double x, int w, int d) {
  if (w <= 0) return;
  if (!std::isfinite(x) || d < 0) {
    asterisks(out, w);
    return;
  }
  const double a = std::fabs(x);
  std::string digits;
  long exponent = 0;
  if (a == 0.0) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else {
    char buf[kBuf];
    const int precision = d > 0 ? d - 1 : 0;
    const auto r = std::to_chars(buf, buf + kBuf, a, std::chars_format::scientific, precision);
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
    for (const char* p = buf; p < e; ++p) {
      if (*p != '.') digits.push_back(*p);
    }
    if (d == 0) digits.clear();
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    exponent += 1;  // 1.23e3 is 0.123 times ten to the 4
  }
  std::string expo;
  const long ae = exponent < 0 ? -exponent : exponent;
  if (ae <= 99) {
    expo.push_back('E');
    expo.push_back(exponent < 0 ? '-' : '+');
    expo.push_back(static_cast<char>('0' + ae / 10));
    expo.push_back(static_cast<char>('0' + ae % 10));
  } else if (ae <= 999) {  // three exponent digits leave no room for the letter
    expo.push_back(exponent < 0 ? '-' : '+');
    expo += std::to_string(ae);
  } else {
    asterisks(out, w);
    return;
  }
  const bool minus = x < 0;
  const std::size_t need = static_cast<std::size_t>(d) + 5 + (minus ? 1 : 0);
  const auto uw = static_cast<std::size_t>(w);
  if (uw < need) {
    asterisks(out, w);
    return;
  }
  const bool lead_zero = uw >= need + 1;
  out.append(uw - need - (lead_zero ? 1 : 0), ' ');
  if (minus) out.push_back('-');
  if (lead_zero) out.push_back('0');
  out.push_back('.');
  out += digits;
  out += expo;
}

namespace {

// Nine digits held as the leading one and a word of the eight characters
// after it, in the order they lie in memory: built in registers and stored
// whole, where a row of small stores read back as one word would stall the
// read until every store has landed.
struct NineDigits {
  char first;
  std::uint64_t rest;
  int X;  // the decimal exponent: a = d.dddddddd x 10^X
};

// The nine digits of a from 1 up to 10^9, as nine_digits gives them; false
// when the exact 64-bit arithmetic does not cover a.
inline bool nine_digits_in_range(double a, NineDigits& out) {
  if (!(a >= 1.0 && a < 1e9)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  int e = decimal_exponent(a, (bits >> 52) - 1023);  // binary exponent 0..29
  std::uint64_t q = 0;
  if ((bits & ((1ULL << 29) - 1)) == 0) {
    q = nine_digit_integer(a, e);  // at most 24 significant bits
  } else if (!scaled_integer(a, 8 - e, q)) {
    return false;
  }
  // A rounding that carries into a new digit (9.999999999 to 10.00000000)
  // gives 10^9 and moves the exponent up.
  if (q >= 1000000000ULL) {
    q /= 10;
    ++e;
  }
  out.X = e;
  // q is below 10^9: a leading digit and eight more.
  const std::uint64_t first = q / 100000000ULL;
  const std::uint64_t rest = q - first * 100000000ULL;
  out.first = static_cast<char>('0' + first);
  // The first digit in the lowest byte: first in memory on a little-endian
  // machine, and on a big-endian one once the bytes are turned round.
  out.rest = eight_digit_chars(rest);
  if constexpr (std::endian::native == std::endian::big) out.rest = __builtin_bswap64(out.rest);
  return true;
}

}  // namespace

void nine_digits(double a, char (&digits)[9], int& X) {
  if (NineDigits nine{}; nine_digits_in_range(a, nine)) {
    digits[0] = nine.first;
    std::memcpy(digits + 1, &nine.rest, sizeof nine.rest);
    X = nine.X;
    return;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 8);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
  std::size_t n = 0;
  for (const char* p = buf; p < e && n < 9; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, X);
}

void nine_digits(double a, std::string& digits, int& X) {
  char d[9];
  nine_digits(a, d, X);
  digits.assign(d, sizeof d);
}

std::size_t list_real_general(char* buf, double x) {
  std::size_t n = 0;
  buf[n++] = ' ';
  buf[n++] = x < 0 ? '-' : ' ';
  const auto text = [&](std::string_view t) {  // a few characters at most
    for (const char c : t) buf[n++] = c;
  };
  if (std::isnan(x)) {
    text("NaN");
    return n;
  }
  if (std::isinf(x)) {
    text("Infinity");
    return n;
  }
  if (x == 0.0) {
    text("0.");
    return n;
  }
  // Nine significant digits, rounded once; the form is chosen from the
  // decimal exponent of the rounded value.
  const double a = std::fabs(x);
  if (NineDigits nine{}; nine_digits_in_range(a, nine) && nine.X < 9) {
    // From 1 up to what rounds to 10^9: the digits before the point, the point, the rest without
    // their trailing zeros. The eight digits after the first go in as one
    // word, then once more from the point on, shifted, and the point over
    // the first of them; the digits a short value lacks before the point
    // are the zeros dropped after it.
    const auto whole = static_cast<std::size_t>(nine.X) + 1;  // 1 to 9
    const std::uint64_t zeros_marked = nine.rest ^ 0x3030303030303030ULL;
    const int trailing_zeros = zeros_marked == 0 ? 8
                               : std::endian::native == std::endian::little
                                   ? std::countl_zero(zeros_marked) / 8
                                   : std::countr_zero(zeros_marked) / 8;
    const std::size_t nd = 9 - static_cast<std::size_t>(trailing_zeros);
    buf[n] = nine.first;
    std::memcpy(buf + n + 1, &nine.rest, sizeof nine.rest);
    if (whole < 9) {
      const unsigned skip = 8 * static_cast<unsigned>(whole - 1);
      const std::uint64_t after =
          std::endian::native == std::endian::little ? nine.rest >> skip : nine.rest << skip;
      std::memcpy(buf + n + whole + 1, &after, sizeof after);
    }
    buf[n + whole] = '.';
    return n + whole + 1 + (nd > whole ? nd - whole : 0);
  }
  char digits[9];
  int X = 0;
  nine_digits(a, digits, X);
  std::size_t nd = 9;
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  if (X < -4 || X >= 9) {
    buf[n++] = digits[0];
    buf[n++] = '.';
    text({digits + 1, nd - 1});
    buf[n++] = 'E';
    buf[n++] = X < 0 ? '-' : '+';
    const int aX = X < 0 ? -X : X;
    if (aX < 10) buf[n++] = '0';
    n += put_digits(static_cast<std::uint64_t>(aX), buf + n);
  } else if (X >= 0) {
    // A value below 1 that rounds up to 1 (0.9999999999).
    const auto whole = static_cast<std::size_t>(X) + 1;
    text({digits, std::min(nd, whole)});
    for (std::size_t i = nd; i < whole; ++i) buf[n++] = '0';
    buf[n++] = '.';
    if (nd > whole) text({digits + whole, nd - whole});
  } else {
    const auto zeros = static_cast<std::size_t>(-X - 1);  // at most three
    std::memcpy(buf + n, "0.000", 5);
    std::memcpy(buf + n + 2 + zeros, digits, 9);
    n += 2 + zeros + nd;
  }
  return n;
}

std::size_t list_real(char (&buf)[kListRealMax], double x) { return list_real_into(buf, x); }

void list_real(std::string& out, double x) {
  char buf[kListRealMax];
  out.append(buf, list_real(buf, x));
}

std::int32_t whole_part(double x) {
  const double t = std::trunc(x);
  if (t >= 2147483647.0 || t <= -2147483648.0 || std::isnan(t)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

void store_number(Kind kind, void* p, double value, std::int32_t ivalue, bool is_int) {
  switch (kind) {
    case Kind::integer:
      *static_cast<std::int32_t*>(p) = is_int ? ivalue : whole_part(value);
      break;
    case Kind::real32:
      *static_cast<float*>(p) = static_cast<float>(is_int ? ivalue : value);
      break;
    case Kind::real64:
      *static_cast<double*>(p) = is_int ? ivalue : value;
      break;
    case Kind::text:
      break;
  }
}

void DecimalText::add_digit(char c, bool after_point) {
  any_digit = true;
  if (digits.empty() && c == '0') {
    if (after_point) --exponent10;
    return;
  }
  if (digits.size() < 40) {
    digits.push_back(c);
    if (after_point) --exponent10;
  } else if (!after_point) {
    ++exponent10;  // digits past the 40th only scale the value
  }
}

double DecimalText::value() const {
  if (digits.empty()) return negative ? -0.0 : 0.0;
  // Up to 15 digits and a power of ten up to 10^22 are both exact doubles,
  // so one multiplication or division rounds the exact value once: the
  // nearest double, as the general conversion below finds it.
  if (digits.size() <= 15 && exponent10 >= -22 && exponent10 <= 22) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t m = 0;
    for (const char c : digits) m = m * 10 + static_cast<std::uint64_t>(c - '0');
    const auto mantissa = static_cast<double>(m);
    const double v =
        exponent10 < 0 ? mantissa / kPow10[-exponent10] : mantissa * kPow10[exponent10];
    return negative ? -v : v;
  }
  // Keep the exponent in a range from_chars can take; values beyond it are
  // infinite or zero anyway.
  long long e = exponent10;
  if (e > 100000) e = 100000;
  if (e < -100000) e = -100000;
  std::string text = digits;
  text.push_back('e');
  text += std::to_string(e);
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    v = e > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -v : v;
}

bool RealFieldText::take(char c) {
  if (c == ' ') return true;
  if (in_exponent) {
    if ((c == '+' || c == '-') && !exp_sign_seen && !exp_digit) {
      exp_sign_seen = true;
      exp_negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      exp_digit = true;
      if (exponent < 1000000000) exponent = exponent * 10 + (c - '0');
    } else {
      return false;
    }
    return true;
  }
  if (c == '+' || c == '-') {
    if (!sign_seen && !t.any_digit && !point) {
      sign_seen = true;
      t.negative = c == '-';
    } else {
      // A sign straight after the digits starts the exponent: 1.5-3.
      in_exponent = true;
      exp_sign_seen = true;
      exp_negative = c == '-';
    }
  } else if (c >= '0' && c <= '9') {
    t.add_digit(c, point);
  } else if (c == '.' && !point) {
    point = true;
  } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    in_exponent = true;
  } else {
    return false;
  }
  return true;
}

double RealFieldText::value(int d) {
  if (!point) t.exponent10 -= d;  // the last d digits are the fraction
  t.exponent10 += exp_negative ? -exponent : exponent;
  return t.value();
}

}  // namespace rec::detail
