// The format-directed statement runner: walks a compiled layout
// (layout_compiler.hpp) item by item, editing values into records on a
// channel or a text record, or reading them out.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "channel.hpp"
#include "failure.hpp"
#include "layout_compiler.hpp"
#include "simple_fields.hpp"
#include "records/records.hpp"

namespace rec::detail {

// Where a statement transfers to or from: exactly one of four targets.
struct ChannelOut {
  int unit;
};
struct ChannelIn {
  int unit;
};
struct TextOut {
  std::span<char> record;
};
struct TextIn {
  std::string_view record;
};
using Target = std::variant<ChannelOut, ChannelIn, TextOut, TextIn>;

class FormattedStatement {
 public:
  FormattedStatement(Target target, std::string_view layout, Exits exits);
  // One item (or array) to write; a reading statement ignores it.
  int put(const Item& item);
  // One item (or array) to read into; a writing statement ignores it.
  int get(const Into& item);
  int finish();
  int status() const { return status_; }
  // All items of a reading statement on a layout of simple fields, in one
  // pass (simple_fields.cpp). False when the items do not fit the plan:
  // nothing was done and the caller takes the general walk. Otherwise
  // `result` is the statement's status, as finish() gives it.
  bool get_planned(std::span<const Into> items, int& result);
  // The same for the items of a writing statement.
  bool put_planned(std::initializer_list<Item> items, int& result);

 private:
  struct Frame {
    int begin;
    int left;
  };
  template <typename Transfer>
  int each_element(std::size_t count, Transfer transfer);
  int failed(int code, std::string_view context);
  int advance(bool have_item);
  void move_to(std::size_t column);
  int put_chars(std::string_view chars);
  int next_record();
  int char_at(std::size_t i) const;
  int skip_pending();
  int transfer_out(const Step& s, Kind kind, const void* p, std::size_t length);
  int transfer_in(const Step& s, Kind kind, void* p, std::size_t length);
  int read_chars_planned(const Step& s, char* text, std::size_t length);
  int apply_moves(const FieldPlan& plan, const FieldPlan::Field& field);
  void stand_after_plan(const FieldPlan& plan);
  int finish_plan_walk(const FieldPlan& plan);
  // The record's end once the walk is done: blanks to the end of a text
  // record written, the rest of a record read skipped, a record written out.
  int end_statement();
  static constexpr int kFieldEnd = -4;
  int field_char(int& left);
  int read_int(const Step& s, Kind kind, void* p);
  int read_real(const Step& s, Kind kind, void* p);

  // The target, taken apart once: which direction, and a channel or the
  // caller's text record.
  bool reading_ = false;
  bool internal_ = false;
  std::span<char> text_out_;
  std::string_view text_in_;
  Channel* channel_ = nullptr;

  Exits exits_;
  ReportInfo info_;
  const RecordLayout* layout_ = nullptr;
  std::shared_ptr<const RecordLayout> owned_layout_;  // only a layout the cache could not hold
  int status_ = 0;
  Frame stack_[40];  // entries below depth_ are set before they are read
  int depth_ = 0;
  int pc_ = 0;
  bool consumed_since_reversion_ = false;
  std::size_t col_ = 0;
  std::size_t hw_ = 0;
  std::size_t pending_ = 0;
  bool has_pending_ = false;
  std::string scratch_;
};

}  // namespace rec::detail
