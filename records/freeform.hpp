// Free-form statements: list output with its fixed spacing and 80-column
// rule, and reading numbers from text records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "channel.hpp"
#include "numeric.hpp"
#include "records/records.hpp"

namespace rec::detail {

// Lays out one item (or array) of a free-form write: each value's text
// goes to out.add(chars), and out.end_record() ends the record first when
// the value would reach column 80. `col` is the column the record in
// progress has reached; `scratch` holds each value's text on its way.
template <typename Out>
void lay_out_list_item(const Item& item, std::size_t& col, std::string& scratch, Out& out) {
  const Kind kind = item.kind();
  const void* data = item.data();
  const std::size_t length = item.length();
  const std::size_t count = item.count();
  // `test_length` is what the rule counts (digits only for integers).
  const auto place = [&](std::string_view text, std::size_t test_length) {
    if (col != 0 && col + test_length >= 80) {
      out.end_record();
      col = 0;
    }
    out.add(text);
    col += text.size();
  };
  for (std::size_t i = 0; i < count; ++i) {
    scratch.clear();
    switch (kind) {
      case Kind::integer: {
        const std::int32_t v = static_cast<const std::int32_t*>(data)[i];
        const std::string digits = std::to_string(v < 0 ? -static_cast<std::int64_t>(v) : v);
        scratch.push_back(' ');
        if (v < 0) scratch.push_back('-');
        scratch += digits;
        place(scratch, digits.size());
        break;
      }
      case Kind::real32:
      case Kind::real64: {
        const double x = kind == Kind::real32
                             ? static_cast<double>(static_cast<const float*>(data)[i])
                             : static_cast<const double*>(data)[i];
        char text[kListRealMax];
        const std::size_t n = list_real(text, x);
        place(std::string_view(text, n), n);
        break;
      }
      case Kind::text: {
        const std::string_view text(static_cast<const char*>(data) + i * length, length);
        if (col != 0 && col + length >= 80) {
          out.end_record();
          col = 0;
        }
        if (col == 0) scratch.push_back(' ');  // every record begins with a blank
        scratch += text;
        out.add(scratch);
        col += scratch.size();
        break;
      }
    }
  }
}

class ListWriter {
 public:
  ListWriter(int unit, Exits exits);
  int put(const Item& item);
  int get(const Into&) { return status_; }  // a writer takes no input items
  int finish();
  int status() const { return status_; }

 private:
  int unit_;
  Channel* channel_ = nullptr;
  int status_ = 0;
  std::size_t col_ = 0;
  std::string scratch_;
};

class ListReader {
 public:
  ListReader(std::string_view text, Exits exits);
  int put(const Item&) { return status_; }  // a reader takes no output items
  int get(const Into& item);
  int finish() { return status_; }
  int status() const { return status_; }

 private:
  int peek(std::size_t i) const;
  void skip_blanks();
  void after_value(long long copies);
  int failed(int code, std::string_view context);
  int value(Kind kind, void* p, bool after_count);
  bool last_was_value_ = false;

  std::string_view text_;
  Exits exits_;
  int status_ = 0;
  std::size_t pos_ = 0;
  bool slash_ = false;
  long long repeat_left_ = 0;  // copies still to hand out
  bool repeat_null_ = false;
  double repeat_real_ = 0;
  std::int32_t repeat_int_ = 0;
};

}  // namespace rec::detail
