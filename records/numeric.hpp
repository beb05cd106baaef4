// Number editing shared by the layout runner and the free-form reader and
// writer: output fields, the free-form text of a real, and turning digits
// read from text into a stored value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/records.hpp"

namespace rec::detail {

// Output fields: append exactly `w` characters to `out`.
void edit_int(std::string& out, std::int32_t v, int w, int m);  // m < 0: plain Iw
void edit_fixed(std::string& out, double x, int w, int d);      // Fw.d
void edit_exp(std::string& out, double x, int w, int d);        // Dw.d
// The same fields edited into `w` (> 0) characters in place. A fixed
// field whose digits the exact 64-bit arithmetic does not cover (a value
// of 2^53 or more, many decimals) is left alone: false, and edit_fixed
// does it.
void edit_int_into(char* field, std::size_t w, std::int32_t v, int m);
bool edit_fixed_into(char* field, std::size_t w, double x, int d);
// The nine significant digits of a > 0 rounded once (exact ties to even),
// and the decimal exponent X of the rounded value: a = d.dddddddd x 10^X.
void nine_digits(double a, char (&digits)[9], int& X);
void nine_digits(double a, std::string& digits, int& X);
// Free-form text of a real: leading blank, sign or blank, the number;
// into `buf`, returning its length, or appended to `out`.
inline constexpr std::size_t kListRealMax = 48;
std::size_t list_real(char (&buf)[kListRealMax], double x);
void list_real(std::string& out, double x);
// The same into `buf` with room for kListRealMax characters, every value.
std::size_t list_real_general(char* buf, double x);

// The eight digits of v < 10^8 as characters in one word, in the order
// they lie in memory on a little-endian machine. The digits are split in
// lanes of the word, each step halving the lanes' width: two halves of
// four digits in 32-bit lanes, their hundreds and the rest in 16-bit
// lanes, tens and units in bytes. The quotients are multiplications by
// reciprocals, exact for every value a lane can hold (n / 100 as
// n * 10486 >> 20 below 10^4, n / 10 as n * 103 >> 10 below 100), and no
// lane's product reaches the next.
inline std::uint64_t eight_digit_chars(std::uint64_t v) {
  const std::uint64_t high = v / 10000;
  const std::uint64_t halves = high | (v - high * 10000) << 32;
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t pairs = hundreds | (halves - 100 * hundreds) << 16;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
  return (tens | (pairs - 10 * tens) << 8) + 0x3030303030303030ULL;
}

inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// The decimal exponent of the smallest value of each binary exponent 0..29:
// every value of that binary exponent has it, or one more.
inline constexpr std::int8_t kDecadeOfTwo[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4,
                                               4, 4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8, 8};

// The decimal exponent of a, 1 <= a < 2^30, whose binary exponent is
// `binary`: the table gives it up to one, and one exact comparison with a
// power of ten settles it.
inline int decimal_exponent(double a, std::uint64_t binary) {
  const int e = kDecadeOfTwo[binary];
  return a >= kPowersOfTen[e + 1] ? e + 1 : e;
}

// The nine significant digits of a, of decimal exponent e <= 8 and at most
// 24 significant bits (as every value widened from single precision), as
// an integer, rounded once: times 10^(8 - e), whose odd part has at most
// 19 bits, a is exact in double, and adding and taking away 2^52 rounds it
// to an integer with ties to even. 10^9 when it rounds up to a new digit.
inline std::uint64_t nine_digit_integer(double a, int e) {
  const double scaled = a * kPowersOfTen[8 - e];
  return static_cast<std::uint64_t>((scaled + 0x1p52) - 0x1p52);
}

// list_real_general, with its usual case inline: a value from 1 up to what
// rounds below 10^9 with at most 24 significant bits, as every value
// widened from single precision there. Its nine digits, then the digits
// before the point, the point, the rest without their trailing zeros: the
// eight digits after the first go in as one word, then once more from the
// point on, shifted, with the point over the first of them.
inline std::size_t list_real_into(char* buf, double x) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint64_t magnitude = bits & ~(1ULL << 63);
    const std::uint64_t binary = (magnitude >> 52) - 1023;  // wraps below 1
    if (binary < 30 && (bits & ((1ULL << 29) - 1)) == 0) {
      double a = 0;
      std::memcpy(&a, &magnitude, sizeof a);
      int e = decimal_exponent(a, binary);
      if (e < 9) {
        std::uint64_t q = nine_digit_integer(a, e);
        if (q >= 1000000000ULL) {  // 9.999999999 rounded to 10.00000000
          q /= 10;
          ++e;
        }
        if (e < 9) {
          const auto whole = static_cast<std::size_t>(e) + 1;  // 1 to 9
          const std::uint64_t first = q / 100000000ULL;
          const std::uint64_t rest = eight_digit_chars(q - first * 100000000ULL);
          const std::uint64_t zeros_marked = rest ^ 0x3030303030303030ULL;
          const std::size_t nd =
              zeros_marked == 0 ? 1
                                : 9 - static_cast<std::size_t>(std::countl_zero(zeros_marked) / 8);
          buf[0] = ' ';
          buf[1] = (bits >> 63) != 0 ? '-' : ' ';
          buf[2] = static_cast<char>('0' + first);
          std::memcpy(buf + 3, &rest, sizeof rest);
          if (whole < 9) {
            const std::uint64_t after = rest >> (8 * (whole - 1));
            std::memcpy(buf + 3 + whole, &after, sizeof after);
          }
          buf[2 + whole] = '.';
          return 3 + whole + (nd > whole ? nd - whole : 0);
        }
      }
    }
  }
  return list_real_general(buf, x);
}

// A real cut towards zero to a 32-bit integer; out of range (and NaN) gives
// the most negative value, which any narrow field shows as asterisks.
std::int32_t whole_part(double x);
// Stores a number read from text into an item of any numeric kind.
void store_number(Kind kind, void* p, double value, std::int32_t ivalue, bool is_int);
// Copies n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as two word moves
// that overlap in the middle.
template <typename Word>
inline void copy_two_words(char* dst, const char* src, std::size_t n) {
  Word head{};
  Word tail{};
  std::memcpy(&head, src, sizeof head);
  std::memcpy(&tail, src + n - sizeof tail, sizeof tail);
  std::memcpy(dst, &head, sizeof head);
  std::memcpy(dst + n - sizeof tail, &tail, sizeof tail);
}

// Copies the n bytes of a field, usually a few, with overlapping word moves
// rather than a library call; the two ranges do not overlap.
inline void copy_short(char* dst, const char* src, std::size_t n) {
  if (n >= 8 && n <= 16) {
    copy_two_words<std::uint64_t>(dst, src, n);
  } else if (n >= 4 && n < 8) {
    copy_two_words<std::uint32_t>(dst, src, n);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, n);
  }
}

// A single-precision value under Fw.d with 1 <= w <= 8 and 0 <= d <= 3,
// the fields the level records are made of, edited straight from the
// float's bits: the same characters edit_fixed_into gives for the value
// widened to double. False, with nothing written, for what it leaves to
// edit_fixed_into: a field that overflows (asterisks, or the 0 before the
// point dropped), a value of 2^23 or more, infinities and NaN.
template <int D>
inline bool edit_float_fixed_into(char* field, std::size_t w, std::uint32_t bits) {
  static_assert(D >= 0 && D <= 3);
  constexpr std::uint64_t kScale = D == 0 ? 1 : D == 1 ? 10 : D == 2 ? 100 : 1000;
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased >= 150 || w - 1 >= 8) return false;
  // f = m x 2^(biased - 150) exactly, so f x 10^d rounded to the nearest
  // integer, exact ties to even, is (m x 10^d) / 2^shift rounded: adding
  // one half less one, plus the lowest bit of the quotient, before the
  // shift carries a remainder above one half, and exactly one half of an
  // odd quotient, into it. Below 2^-39 (zeros and subnormals too) even
  // three decimals round to 0.
  std::uint64_t q = 0;
  if (biased >= 87) {
    const std::uint64_t product = ((bits & 0x7FFFFFu) | 0x800000u) * kScale;  // below 2^34
    const std::uint32_t shift = 150 - biased;                                 // 1 to 63
    q = (product + ((1ULL << (shift - 1)) - 1) + ((product >> shift) & 1)) >> shift;
  }
  if (q >= 100000000) return false;  // ten characters at least: too wide
  // The eight decimal digits of q, leading zeros included, one per byte,
  // the most significant in the lowest byte: q splits into two halves of
  // four digits, each half into two pairs, each pair into two digits, all
  // lanes at once. (x * 10486) >> 20 is x / 100 for x below 10^4, and
  // (x * 103) >> 10 is x / 10 for x below 100; no lane's product reaches
  // the next lane.
  std::uint64_t x = q / 10000 | (q % 10000) << 32;
  std::uint64_t t = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = t | (x - t * 100) << 16;
  t = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  x = t | (x - t * 10) << 8;
  // The text is nine characters, the whole part (leading zeros blank, one
  // digit kept), the point and the fraction, right-aligned in the field.
  // Its first character is a digit only when it does not fit, so the
  // last eight are one word: the whole part's digits one byte down, the
  // point, the fraction's digits where they are.
  constexpr unsigned kWholeDigits = 8 - D;
  const unsigned zeros = x == 0 ? 8 : static_cast<unsigned>(std::countr_zero(x)) / 8;
  const unsigned blanks = zeros < kWholeDigits - 1 ? zeros : kWholeDigits - 1;
  const bool minus = (bits >> 31) != 0 && q != 0;  // no sign on what rounds to 0
  if (9 - blanks + (minus ? 1 : 0) > w) return false;
  const std::uint64_t digits =
      (x | 0x3030303030303030ULL) - (0x1010101010101010ULL & ((1ULL << (8 * blanks)) - 1));
  constexpr std::uint64_t kWhole = (1ULL << (8 * (7 - D))) - 1;
  constexpr std::uint64_t kPoint = 0x2EULL << (8 * (7 - D));
  constexpr std::uint64_t kFraction = ~((kWhole << 8) | 0xFF);
  std::uint64_t text = ((digits >> 8) & kWhole) | kPoint | (digits & kFraction);
  // The minus goes into the blank before the first digit ('-' is a blank
  // plus 0x0D); a field that has room for it has two blanks at least.
  // Added without a branch: the sign of the values of a sounding (winds,
  // temperatures) follows no pattern a prediction could learn.
  text += (static_cast<std::uint64_t>(minus) * 0x0DULL) << (8 * ((blanks - 2) & 7));
  if (w >= 4) {
    // Two four-byte moves that overlap for a field narrower than eight.
    const auto head = static_cast<std::uint32_t>(text >> (8 * (8 - w)));
    const auto tail = static_cast<std::uint32_t>(text >> 32);
    std::memcpy(field, &head, sizeof head);
    std::memcpy(field + w - 4, &tail, sizeof tail);
  } else {
    for (std::size_t i = 0; i < w; ++i) field[i] = static_cast<char>(text >> (8 * (8 - w + i)));
  }
  return true;
}

inline bool edit_float_fixed_into(char* field, std::size_t w, float f, int d) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  switch (d) {
    case 0:
      return edit_float_fixed_into<0>(field, w, bits);
    case 1:
      return edit_float_fixed_into<1>(field, w, bits);
    case 2:
      return edit_float_fixed_into<2>(field, w, bits);
    case 3:
      return edit_float_fixed_into<3>(field, w, bits);
    default:
      return false;
  }
}

// Bytes from one array element to the next.
inline std::size_t item_stride(Kind kind, std::size_t length) {
  switch (kind) {
    case Kind::integer:
      return sizeof(std::int32_t);
    case Kind::real32:
      return sizeof(float);
    case Kind::real64:
      return sizeof(double);
    case Kind::text:
      return length;
  }
  return length;
}

// Decimal digits gathered from input text, turned into a value once.
struct DecimalText {
  bool negative = false;
  std::string digits;          // significant digits only (at most 40)
  long long exponent10 = 0;    // value = digits x 10^exponent10
  bool any_digit = false;      // a digit (even a zero) was seen
  void add_digit(char c, bool after_point);
  double value() const;        // nearest double
};

// The characters of a numeric input field taken one at a time, blanks
// passed over: the one reading of integers and of reals that every way of
// reading a field shares. take() is false for a character that has no
// place in the number (the caller reports it).
struct IntFieldText {
  std::uint32_t mag = 0;  // wraps like the 32-bit field it fills
  bool negative = false;
  bool signed_ = false;
  bool digit = false;
  bool take(char c) {
    if (c == ' ') return true;
    if (c >= '0' && c <= '9') {
      digit = true;
      mag = mag * 10u + static_cast<std::uint32_t>(c - '0');
      return true;
    }
    if ((c == '+' || c == '-') && !signed_ && !digit) {
      signed_ = true;
      negative = c == '-';
      return true;
    }
    return false;
  }
  std::int32_t value() const { return static_cast<std::int32_t>(negative ? 0u - mag : mag); }
};

// A whole integer field's characters read as IntFieldText reads them; false
// for a character that has no place in the number. Digits and blanks, the
// usual field, take one pass without the sign's states.
inline bool read_int_chars(std::string_view chars, std::int32_t& value) {
  std::uint32_t mag = 0;
  for (const char c : chars) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit < 10) {
      mag = mag * 10u + digit;
    } else if (c != ' ') {
      IntFieldText number;
      for (const char d : chars)
        if (!number.take(d)) return false;
      value = number.value();
      return true;
    }
  }
  value = static_cast<std::int32_t>(mag);
  return true;
}

struct RealFieldText {
  DecimalText t;
  bool point = false;
  bool sign_seen = false;
  bool in_exponent = false;
  bool exp_sign_seen = false;
  bool exp_digit = false;
  bool exp_negative = false;
  long long exponent = 0;
  bool take(char c);
  // An exponent letter or sign with no digits after it is no number.
  bool complete() const { return !in_exponent || exp_digit; }
  // The value, the last `d` digits being the fraction when no point was
  // given. Call once.
  double value(int d);
};

}  // namespace rec::detail
