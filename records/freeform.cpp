// Free-form records: list output with its fixed spacing and 80-column rule,
// and reading numbers from text records with separators, nulls, repeat
// counts and the slash.
#include <cstring>
#include <new>
#include <string>

#include "failure.hpp"
#include "freeform.hpp"
#include "numeric.hpp"

namespace rec::detail {

// ---- Writing ----------------------------------------------------------------

ListWriter::ListWriter(int unit, Exits exits) : unit_(unit) {
  // The channel is opened for writing with "list io" as its layout text.
  channel_ = &ChannelTable::instance().ensure(unit, false, "list io");
  if (const int err = channel_->begin_record(); err != 0) {
    ReportInfo info;
    info.unit = unit;
    info.name = channel_->name();
    info.layout = "list io";
    // After a failed start put and finish only return this status.
    status_ = fail(err, "write", info, exits);
  }
}

int ListWriter::put(const Item& item) {
  if (status_ != 0) return status_;
  // Adapts the channel to the add and end_record calls lay_out_list_item makes; col_ and scratch_
  // persist between items, so the 80-column rule spans the whole statement.
  struct ToChannel {
    Channel* channel;
    void add(std::string_view chars) { channel->append(chars); }
    void end_record() { channel->end_record(); }
  } out{channel_};
  try {
    lay_out_list_item(item, col_, scratch_, out);
  } catch (const std::bad_alloc&) {
    out_of_memory(unit_, false, "list io");
  }
  return 0;
}

int ListWriter::finish() {
  if (status_ != 0) return status_;
  // The record in progress is written out at the statement's end.
  channel_->end_record();
  return 0;
}

// ---- Reading ----------------------------------------------------------------

namespace {
constexpr int kExhausted = -1;
// Treating the mark as a blank makes the record's end separate values like a space; past it peek
// gives kExhausted.
constexpr int kMark = -2;  // the end-of-record mark, one column past the text

bool is_blank(int c) { return c == ' ' || c == '\t' || c == kMark; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

ListReader::ListReader(std::string_view text, Exits exits) : text_(text), exits_(exits) {}

// For the text "1 2", peek(3) gives kMark and peek(4) gives kExhausted.
int ListReader::peek(std::size_t i) const {
  if (i < text_.size()) return static_cast<unsigned char>(text_[i]);
  return i == text_.size() ? kMark : kExhausted;
}

void ListReader::skip_blanks() {
  while (is_blank(peek(pos_))) ++pos_;
}

int ListReader::failed(int code, std::string_view context) {
  ReportInfo info;
  info.internal = true;
  info.reading = true;
  info.layout = "list io";
  status_ = fail(code, context, info, exits_);
  return status_;
}

// After a value: blanks and tabs go; a comma goes too unless more copies of
// a repeat are still to be handed out (it is taken when they run out).
void ListReader::after_value(long long copies) {
  while (peek(pos_) == ' ' || peek(pos_) == '\t') ++pos_;
  // While copies remain, the comma after "n*value" is left until the last copy has been handed
  // out.
  if (copies <= 1 && peek(pos_) == ',') ++pos_;
}

int ListReader::get(const Into& item) {
  if (status_ != 0) return status_;
  const Kind kind = item.kind();
  void* data = item.data();
  const std::size_t length = item.length();
  const std::size_t count = item.count();
  const std::size_t stride = item_stride(kind, length);
  for (std::size_t i = 0; i < count; ++i) {
    // After a slash every remaining item, in this call and later ones, keeps its value.
    if (slash_) return 0;  // this item and all later ones keep their values
    void* p = static_cast<char*>(data) + i * stride;
    if (kind == Kind::text) return failed(kBadListInput, "invalid number");
    if (repeat_left_ > 0) {
      // A null repeat such as "3*," hands out copies that leave the items unchanged.
      if (!repeat_null_) store_number(kind, p, repeat_real_, repeat_int_, kind == Kind::integer);
      if (--repeat_left_ == 0) after_value(1);
      continue;
    }
    skip_blanks();
    const int c = peek(pos_);
    // Only text past the mark means the data ran out.
    if (c == kExhausted) return failed(kEndOfFile, "list in");
    if (c == ',') {  // a null value
      ++pos_;
      continue;
    }
    if (c == '/') {
      ++pos_;
      slash_ = true;
      return 0;
    }
    // A repeat count: digits (a leading "+" allowed) directly followed by "*".
    std::size_t q = pos_;
    const int sign = peek(q);
    if (sign == '+' || sign == '-') ++q;
    const std::size_t digits_at = q;
    while (is_digit(peek(q))) ++q;
    bool after_count = false;
    long long copies = 1;
    if (peek(q) == '*') {
      const std::size_t ndigits = q - digits_at;
      std::size_t first = digits_at;
      while (first < q && text_[first] == '0') ++first;
      // A "-" sign, no digits, more than 40 digits or a count of only zeros is rejected.
      if (sign == '-' || ndigits == 0 || ndigits > 40 || first == q) {
        return failed(kBadListInput, "bad repetition count");
      }
      copies = 0;
      for (std::size_t k = first; k < q; ++k) {
        // Once the count passes one billion it stops growing, so a long count cannot overflow.
        copies = copies > 1000000000LL ? copies : copies * 10 + (text_[k] - '0');
      }
      pos_ = q + 1;
      after_count = true;
    }
    // The first copy is read into this element like a single value.
    if (int st = value(kind, p, after_count); st != 0) return st;
    // The remaining copies are kept in repeat_left_ and handed out to the following elements
    // without reading text again.
    if (copies > 1) {
      repeat_left_ = copies - 1;
      repeat_null_ = !last_was_value_;
      if (!repeat_null_) {
        switch (kind) {
          case Kind::integer: repeat_int_ = *static_cast<std::int32_t*>(p); break;
          case Kind::real32: repeat_real_ = static_cast<double>(*static_cast<float*>(p)); break;
          case Kind::real64: repeat_real_ = *static_cast<double*>(p); break;
          case Kind::text: break;
        }
      }
    }
    after_value(copies);
  }
  return 0;
}

// Reads one number at pos_ into *p, or recognises a null. Sets
// last_was_value_.
int ListReader::value(Kind kind, void* p, bool after_count) {
  last_was_value_ = false;
  const bool integer = kind == Kind::integer;
  DecimalText t;
  // mag collects the integer's magnitude in unsigned arithmetic, which wraps rather than
  // overflows.
  std::uint32_t mag = 0;
  int c = peek(pos_);
  if (c == '+' || c == '-') {
    t.negative = c == '-';
    c = peek(++pos_);
  }
  bool point = false;
  for (;; c = peek(++pos_)) {
    if (is_digit(c)) {
      t.add_digit(static_cast<char>(c), point);
      mag = mag * 10u + static_cast<std::uint32_t>(c - '0');
    } else if (c == '.' && !point) {
      // A decimal point is not allowed in an integer item.
      if (integer) return failed(kUnexpectedCharacter, "invalid integer");
      point = true;
    } else {
      break;
    }
  }
  if (!t.any_digit) {
    // No digits is a null when a comma or slash follows, or, after a repeat count, a blank or the
    // text's end: "3* " gives three nulls.
    if (c == ',' || c == '/' || (after_count && (is_blank(c) || c == kExhausted))) return 0;  // null
    return failed(kBadListInput, "invalid number");
  }
  long long exponent = 0;
  const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
  // An exponent may start with a letter or directly with a sign, as in "1.5-3".
  if (letter || c == '+' || c == '-') {
    if (integer) return failed(kUnexpectedCharacter, "invalid integer");
    if (letter) c = peek(++pos_);
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = peek(++pos_);
    }
    if (!is_digit(c)) return failed(kBadListInput, "exponent field");
    for (; is_digit(c); c = peek(++pos_)) {
      exponent = exponent * 10 + (c - '0');
      if (exponent > 99999999) return failed(kBadListInput, "exponent field");
    }
    if (negative) exponent = -exponent;
  }
  t.exponent10 += exponent;
  // Negating in unsigned arithmetic gives the two's complement value for the 32-bit store.
  const std::uint32_t iv = t.negative ? 0u - mag : mag;
  store_number(kind, p, integer ? 0.0 : t.value(), static_cast<std::int32_t>(iv), integer);
  last_was_value_ = true;
  return 0;
}

}  // namespace rec::detail
