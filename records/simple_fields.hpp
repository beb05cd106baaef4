// Layouts of simple fields read in one pass.
//
// Most layouts the programs use are a fixed row of fields: I, F, D and A
// descriptors, X and T moves, quoted text, repeat groups, no "/". For
// such a layout the runner's walk from one data descriptor to the next
// (groups entered, repeats counted, moves noted) is the same on every
// record, so it is done once, when the layout is compiled: the plan lists
// the fields in the order items meet them, each with the moves before it.
// A statement whose items fill exactly those fields then transfers them
// one after the other, with the very same field readers, and leaves the
// runner in the state its own walk would have reached; anything else (too
// few or too many items, an item on a field of the other kind) takes the
// general walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "layout_compiler.hpp"
#include "numeric.hpp"
#include "records/records.hpp"

namespace rec::detail {

struct FieldPlan {
  struct Move {
    Op op;  // X (distance in w), T (column in w) or Lit (its step's index in w)
    int w;
  };
  struct Field {
    int step;                // index of the data step in the layout
    const Step* data = nullptr;  // that step (the layout's steps no longer change)
    std::uint32_t first_move;  // its moves: moves[first_move, first_move + move_count)
    std::uint32_t move_count;
    std::uint32_t column = 0;  // where it starts in a long enough record (fixed_columns)
  };
  struct Frame {
    int begin;
    int left;
  };
  std::vector<Field> fields;
  std::vector<Move> moves;
  bool has_literal = false;  // quoted text: such a layout only writes
  // text_before[k]: how many of the first k fields are A fields.
  std::vector<std::uint32_t> text_before;
  // same_width_run[k]: how many fields from k on are A fields of field k's
  // width with no move between them ("62A1"): an array item on them is
  // one stretch of the record.
  std::vector<std::uint32_t> same_width_run;
  // The runner's position right after the last field: the step after it
  // and the groups open around it (the outermost parentheses first).
  int end_pc = 0;
  std::vector<Frame> end_frames;
  // From the last field on, the walk meets only the closing parentheses of
  // groups on their last repeat, and then the final ")": nothing to move,
  // write or read, so the statement may end without walking there.
  bool plain_tail = false;
  // From the last field on, the walk meets moves and quoted text once
  // each, in this order, and closing parentheses of groups on their last
  // repeat, and then the final ")" (no group to repeat): a record can be
  // finished by going through them. Empty and false when the walk loops.
  bool linear_tail = false;
  std::vector<Move> tail;
  // Reading: when every field's width is in the layout (an A field without
  // one only last) and no number field is cut by the record's end, each
  // field starts at a column known in advance. That holds for any record
  // of at least number_reach characters.
  bool fixed_columns = false;
  std::size_t number_reach = 0;
  // Writing: when every field has its width in the layout (no D field,
  // whose text the editor sizes) and every quoted text has characters, each
  // field and text lands at a column known in advance, and the record is
  // write_width characters long. A record that long is blanks wherever
  // nothing lands, so it can be blanked first and the fields edited in
  // place. move_column[j] is where quoted text moves[j] lands,
  // tail_column[j] the same for tail[j].
  bool fixed_write = false;
  std::size_t write_width = 0;
  // "(A)": one A field without a width and nothing else, so a record
  // written under it is the text of its one item.
  bool whole_text = false;
  std::vector<std::uint32_t> field_write_column;
  std::vector<std::uint32_t> move_column;
  std::vector<std::uint32_t> tail_column;
};

// Where the next field stands, with a move (X, T) not yet applied: a move
// only takes effect at the next field, so one that reaches past the record
// costs nothing unless a field follows it.
struct Columns {
  std::size_t col = 0;
  std::size_t pending = 0;
  bool has_pending = false;

  void move(const FieldPlan::Move& m) {
    if (m.op == Op::X) {
      pending = (has_pending ? pending : col) + static_cast<std::size_t>(m.w);
      has_pending = true;
    } else if (m.op == Op::T) {
      pending = static_cast<std::size_t>(m.w - 1);
      has_pending = true;
    }
  }
  void settle() {
    if (has_pending) col = pending;
    has_pending = false;
  }
};

// An array of texts on a stretch of equal A fields from field k with no
// move between them ("62A1"): read or written as one field as wide as the
// stretch, it moves the same characters to the same places.
template <typename ItemType>
bool fills_a_stretch(const FieldPlan& plan, std::size_t k, const ItemType& item) {
  return item.kind() == Kind::text && item.count() > 1 && plan.same_width_run[k] >= item.count() &&
         plan.fields[k].data->w == static_cast<int>(item.length());
}

// Every element of the items (Item or Into) must land on a field of its own
// kind, and every field must take one.
template <typename Items>
bool items_fill_plan(const FieldPlan& plan, const Items& items) {
  std::size_t n = 0;
  for (const auto& item : items) {
    const std::size_t count = item.count();
    if (count > plan.fields.size() - n) return false;
    const std::uint32_t text = plan.text_before[n + count] - plan.text_before[n];
    if (item.kind() == Kind::text ? text != count : text != 0) return false;
    n += count;
  }
  return n == plan.fields.size();
}

// An A field read from `record`: from column `col` on, the last `length`
// of its `w` characters (blanks past the record's end), blank-padded to
// `length`.
void copy_text_field(std::string_view record, std::size_t col, std::size_t w, char* text,
                     std::size_t length);

// True when any item's storage overlaps the bytes [begin, end): a
// statement that stored its first items there would change what its later
// ones read or write.
template <typename Items>
bool items_overlap(const char* begin, const char* end, const Items& items) {
  for (const auto& item : items) {
    // The bound that items kept apart from the record usually fail first:
    // their size is then never worked out.
    const auto* p = static_cast<const char*>(item.data());
    if (p >= end) continue;
    if (begin < p + item_stride(item.kind(), item.length()) * item.count()) return true;
  }
  return false;
}

// The plan of a layout made only of simple fields; nullptr for any other
// layout, and for one of more than kMaxPlannedFields fields.
inline constexpr std::size_t kMaxPlannedFields = 4096;
std::shared_ptr<const FieldPlan> plan_fields(const RecordLayout& layout);

// The one-pass reading is on unless a test turns it off to compare the
// two ways of reading.
extern bool g_planned_fields;
inline bool planned_fields_enabled() { return g_planned_fields; }
void enable_planned_fields(bool on);

}  // namespace rec::detail
