// Number editing shared by the layout runner and the free-form reader and
// writer: output fields, the free-form text of a real, and turning digits
// read from text into a stored value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/records.hpp"

namespace rec::detail {

// Output fields: append exactly `w` characters to `out`.
void edit_int(std::string& out, std::int32_t v, int w, int m);  // m < 0: plain Iw
void edit_fixed(std::string& out, double x, int w, int d);      // Fw.d
void edit_exp(std::string& out, double x, int w, int d);        // Dw.d
// The text std::to_chars gives for a >= 0 in fixed form with d decimals,
// computed exactly from the bits, for a below 2^53 and d up to 17 (false
// otherwise, and nothing written). buf needs d + 20 characters.
bool fixed_digits(double a, int d, char* buf, std::size_t& len);
// The nine significant digits of a > 0 rounded once (exact ties to even),
// and the decimal exponent X of the rounded value: a = d.dddddddd x 10^X.
void nine_digits(double a, char (&digits)[9], int& X);
void nine_digits(double a, std::string& digits, int& X);
// Free-form text of a real: leading blank, sign or blank, the number.
void list_real(std::string& out, double x);

// A real cut towards zero to a 32-bit integer; out of range (and NaN) gives
// the most negative value, which any narrow field shows as asterisks.
std::int32_t whole_part(double x);
// Stores a number read from text into an item of any numeric kind.
void store_number(Kind kind, void* p, double value, std::int32_t ivalue, bool is_int);
// Bytes from one array element to the next.
inline std::size_t item_stride(Kind kind, std::size_t length) {
  switch (kind) {
    case Kind::integer: return sizeof(std::int32_t);
    case Kind::real32: return sizeof(float);
    case Kind::real64: return sizeof(double);
    case Kind::text: return length;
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

}  // namespace rec::detail
