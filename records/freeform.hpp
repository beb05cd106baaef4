// Free-form statements: list output with its fixed spacing and 80-column
// rule, and reading numbers from text records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "channel.hpp"
#include "records/records.hpp"

namespace rec::detail {

class ListWriter {
 public:
  ListWriter(int unit, Exits exits);
  int put(const Item& item);
  int get(const Into&) { return status_; }  // a writer takes no input items
  int finish();
  int status() const { return status_; }

 private:
  void place(std::string_view text, std::size_t test_length);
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
