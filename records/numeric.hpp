// Number editing shared by the layout runner and the free-form reader and
// writer: output fields, the free-form text of a real, and turning digits
// read from text into a stored value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
// The same into `buf` with room for kListRealMax characters.
std::size_t list_real_into(char* buf, double x);
void list_real(std::string& out, double x);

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
