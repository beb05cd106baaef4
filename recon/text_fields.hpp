// Column access and field reads shared by the decoders.
//
// Message lines are read by columns counted from 1. A group may reach past
// the end of the line buffer (a group starting in column 67, or positions
// that keep moving after the input has ended); such columns read as blanks,
// so every access is bounded whatever the position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric_base/calendar.hpp"
#include "records/records.hpp"

namespace recon::detail {

// Characters first..first+count-1 of `text` (columns from 1); columns
// outside the text are blanks.
inline std::string cols(std::string_view text, std::int64_t first, std::int64_t count) {
  if (count > 0 && first >= 1 && first - 1 + count <= static_cast<std::int64_t>(text.size())) {
    return std::string(
        text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)));
  }
  std::string s(static_cast<std::size_t>(count > 0 ? count : 0), ' ');
  for (std::int64_t k = 0; k < count; ++k) {
    const std::int64_t c = first + k;
    if (c >= 1 && c <= static_cast<std::int64_t>(text.size())) {
      s[static_cast<std::size_t>(k)] = text[static_cast<std::size_t>(c - 1)];
    }
  }
  return s;
}

// The character in column `c`, blank outside the text.
inline char col(std::string_view text, std::int64_t c) {
  return (c >= 1 && c <= static_cast<std::int64_t>(text.size())) ? text[static_cast<std::size_t>(c - 1)]
                                                                  : ' ';
}

// The five-character group beginning at column `p`.
inline std::string group(std::string_view text, std::int64_t p) { return cols(text, p, 5); }

inline bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

inline bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// True when columns first, first+1, ... hold exactly `word` (columns outside
// the text are blanks), without making a string of them.
inline bool cols_are(std::string_view text, std::int64_t first, std::string_view word) {
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (col(text, first + static_cast<std::int64_t>(k)) != word[k]) return false;
  }
  return true;
}

// True when columns first..first+count-1 are all blank (columns outside the
// text are).
inline bool blank_cols(std::string_view text, std::int64_t first, std::int64_t count) {
  for (std::int64_t c = first; c < first + count; ++c) {
    if (col(text, c) != ' ') return false;
  }
  return true;
}

// True when columns 1-30 are all blank: such lines separate the parts of a
// message and are passed over.
inline bool blank30(std::string_view text) { return blank_cols(text, 1, 30); }

// Most fields of a message are plain digits: "(f3.1)" over 274, "(i2)" over
// 05. Such a field reads the same under every rule of a formatted read (no
// blank, sign, point or exponent to interpret), so it is taken here without
// running a statement. Any other field (blanks, "/", letters, a sign, a
// field reaching past the text) goes to the record layer, which reads it or
// fails on it exactly as before.
//
// The one field of a layout "(iW)" or "(fW.d)" whose width W is `count`:
// its letter ('i' or 'f') and fraction digits d; letter 0 for any other
// layout.
struct PlainField {
  char letter = 0;
  int fraction = 0;
};
inline PlainField plain_field(std::string_view layout, std::int64_t count) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (layout.size() < 4 || layout.front() != '(' || layout.back() != ')') return {};
  if (!digit(layout[2]) || layout[2] - '0' != count) return {};
  const char letter = layout[1];
  if ((letter == 'i' || letter == 'I') && layout.size() == 4) return {'i', 0};
  if ((letter == 'f' || letter == 'F') && layout.size() == 6 && layout[3] == '.' &&
      digit(layout[4])) {
    return {'f', layout[4] - '0'};
  }
  return {};
}

// The number spelled by columns first..first+count-1 when all of them are
// digits.
inline bool plain_digits(std::string_view text, std::int64_t first, std::int64_t count,
                         std::uint32_t& number) {
  if (first < 1 || first + count - 1 > static_cast<std::int64_t>(text.size())) return false;
  std::uint32_t m = 0;
  for (std::int64_t k = 0; k < count; ++k) {
    const char c = text[static_cast<std::size_t>(first - 1 + k)];
    if (c < '0' || c > '9') return false;
    m = m * 10u + static_cast<std::uint32_t>(c - '0');
  }
  number = m;
  return true;
}

// Formatted read of one integer from columns first..first+count-1. Without an
// error exit a field the record layer cannot read ends the program with the
// failure report; with one, the status is returned.
inline int read_int(std::string_view text, std::int64_t first, std::int64_t count,
                    rec::Layout layout, std::int32_t& value, rec::Exits exits = rec::kNoExit) {
  std::uint32_t m = 0;
  if (plain_field(layout.text(), count).letter == 'i' && plain_digits(text, first, count, m)) {
    value = static_cast<std::int32_t>(m);
    return 0;
  }
  return rec::read_text(cols(text, first, count), layout, {value}, exits);
}

// A real item gets the nearest double of the digits, the last d of them the
// fraction, rounded to single precision: one exact division (or none), as
// the formatted read converts them.
inline int read_real(std::string_view text, std::int64_t first, std::int64_t count,
                     rec::Layout layout, float& value, rec::Exits exits = rec::kNoExit) {
  const PlainField f = plain_field(layout.text(), count);
  std::uint32_t m = 0;
  if (f.letter == 'f' && plain_digits(text, first, count, m)) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const auto x = static_cast<double>(m);
    value = static_cast<float>(f.fraction == 0 ? x : x / kPow10[f.fraction]);
    return 0;
  }
  return rec::read_text(cols(text, first, count), layout, {value}, exits);
}

// A number as F editing writes it: blanks, an optional minus, digits, a
// point and fraction digits ("  -7.3", "1070.0"). A free-form read of such
// a field gives the nearest double of the digits (one exact division by a
// power of ten) rounded to single, computed here the same way; any other
// field (asterisks, blanks, a plus sign, an exponent) is left to the record
// layer.
inline bool plain_decimal(std::string_view field, float& value) {
  std::size_t k = 0;
  while (k < field.size() && field[k] == ' ') ++k;
  const bool negative = k < field.size() && field[k] == '-';
  if (negative) ++k;
  std::uint64_t m = 0;
  int digits = 0, fraction = 0;
  bool point = false;
  for (; k < field.size(); ++k) {
    const char c = field[k];
    if (c >= '0' && c <= '9') {
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!point || digits == 0 || digits > 15 || fraction > 9) return false;
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double x = static_cast<double>(m) / kPow10[fraction];
  value = static_cast<float>(negative ? -x : x);
  return true;
}

// Whether an integer field of digits and blanks holding a digit (" 0 0",
// "1200") reads as 0: exactly when all its digits are 0, whether the blanks
// are ignored or taken as zeros. 1 or 0; -1 for any other field, which only
// the record layer can judge.
inline int plain_int_is_zero(std::string_view field) {
  bool digit = false, nonzero = false;
  for (const char c : field) {
    if (c >= '0' && c <= '9') {
      digit = true;
      nonzero = nonzero || c != '0';
    } else if (c != ' ') {
      return -1;
    }
  }
  if (!digit) return -1;
  return nonzero ? 0 : 1;
}

// Date number yymmdd of a RECCO or vortex bulletin from the day of month in
// its heading (columns 13-14, or 14-15 when column 13 is blank; above 50 it
// has 50 added). Bulletins of day 1 received late in the month (reference
// day above 27) belong to the following month.
inline float bulletin_date(std::string_view heading, std::int32_t year, std::int32_t month,
                           std::int32_t reference_day) {
  std::int32_t day = 0;
  read_int(heading, col(heading, 13) == ' ' ? 14 : 13, 2, "(i2)", day);
  if (day > 50) day -= 50;
  if (reference_day > 27 && day == 1) numeric::next_month(year, month);
  return static_cast<float>(std::int64_t{year} * 10000 + std::int64_t{month} * 100 + day);
}

// Platform code of an aircraft identification (a RECCO identification or
// remark line, an HDOB mission line): 6 when it names the Air Force ("AF"),
// 3 for "VELM" (3 when it holds both), 0 when it names neither: the origin
// is unknown and no code claims it.
inline std::int32_t platform_code(std::string_view identification) {
  std::int32_t platform = 0;
  if (contains(identification, "AF")) platform = 6;
  if (contains(identification, "VELM")) platform = 3;
  return platform;
}

// A WMO abbreviated heading "TTAAii CCCC YYGGgg" in column 1; the date-time
// group may follow the office after one blank or two.
inline bool is_heading(std::string_view l) {
  auto letter = [&](std::size_t k) { return k < l.size() && l[k] >= 'A' && l[k] <= 'Z'; };
  auto digit = [&](std::size_t k) { return k < l.size() && l[k] >= '0' && l[k] <= '9'; };
  auto blank = [&](std::size_t k) { return k >= l.size() || l[k] == ' '; };
  for (std::size_t k = 0; k < 4; ++k) {
    if (!letter(k)) return false;
  }
  if (!digit(4) || !digit(5) || !blank(6)) return false;
  for (std::size_t k = 7; k < 11; ++k) {
    if (!letter(k)) return false;
  }
  if (!blank(11)) return false;
  const std::size_t first = blank(12) ? 13 : 12;
  for (std::size_t k = first; k < first + 6; ++k) {
    if (!digit(k)) return false;
  }
  return true;
}

}  // namespace recon::detail
