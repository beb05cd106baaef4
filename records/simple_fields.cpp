// Planning and running layouts of simple fields (simple_fields.hpp).
#include "simple_fields.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "format_runner.hpp"
#include "numeric.hpp"

namespace rec::detail {

bool g_planned_fields = true;

namespace {

// Columns past this are left to the walk (they fit the plan's 32 bits).
constexpr std::size_t kMaxFixedColumn = 1U << 30;

}  // namespace

void enable_planned_fields(bool on) { g_planned_fields = on; }

namespace {

// The moves and quoted text after the last field, when the walk to the
// final ")" meets no group it would go round again.
bool walk_tail(const RecordLayout& layout, FieldPlan& plan) {
  std::size_t depth = plan.end_frames.size();
  for (std::size_t pc = static_cast<std::size_t>(plan.end_pc); pc < layout.steps.size(); ++pc) {
    const Step& s = layout.steps[pc];
    switch (s.op) {
      case Op::End:
        if (depth == 0 || plan.end_frames[depth - 1].left != 1) return false;
        if (--depth == 0) return true;
        break;
      case Op::X:
      case Op::T:
        plan.tail.push_back({s.op, s.w});
        break;
      case Op::Lit:
        plan.tail.push_back({s.op, static_cast<int>(pc)});
        break;
      default:
        return false;
    }
  }
  return false;
}

// The columns the fields start at when no number field meets the record's
// end: the moves and widths of the layout alone decide them.
void fix_columns(const RecordLayout& layout, FieldPlan& plan) {
  if (plan.has_literal) return;  // such a layout only writes
  Columns at;
  std::size_t reach = 0;
  const std::size_t n = plan.fields.size();
  for (std::size_t k = 0; k < n; ++k) {
    FieldPlan::Field& f = plan.fields[k];
    for (std::uint32_t m = 0; m < f.move_count; ++m) at.move(plan.moves[f.first_move + m]);
    at.settle();
    if (at.col > kMaxFixedColumn) return;
    f.column = static_cast<std::uint32_t>(at.col);
    const Step& s = layout.steps[static_cast<std::size_t>(f.step)];
    if (s.op == Op::A && s.w < 0) {
      if (k + 1 != n) return;  // the next field's column would hang on the item
      break;
    }
    if (s.w <= 0) return;
    at.col += static_cast<std::size_t>(s.w);
    if (s.op != Op::A) reach = std::max(reach, at.col);
  }
  plan.fixed_columns = true;
  plan.number_reach = reach;
}

// The columns of a record written under the plan, found by placing every
// field and quoted text as the record is built: a move takes effect at the
// next thing placed, which then widens the record to its end.
void fix_write_columns(const RecordLayout& layout, FieldPlan& plan) {
  if (!plan.linear_tail) return;
  Columns at;
  std::size_t width = 0;
  // Places `w` characters; false when the walk is left to the builder.
  const auto place = [&](std::size_t w, std::uint32_t& column) {
    at.settle();
    if (w == 0 || at.col > kMaxFixedColumn) return false;
    column = static_cast<std::uint32_t>(at.col);
    at.col += w;
    width = std::max(width, at.col);
    return true;
  };
  // A move, or quoted text placed.
  const auto move = [&](const FieldPlan::Move& m, std::uint32_t& column) {
    if (m.op != Op::Lit) {
      at.move(m);
      return true;
    }
    return place(layout.steps[static_cast<std::size_t>(m.w)].lit.size(), column);
  };
  std::vector<std::uint32_t> fields(plan.fields.size(), 0);
  std::vector<std::uint32_t> moves(plan.moves.size(), 0);
  std::vector<std::uint32_t> tail(plan.tail.size(), 0);
  for (std::size_t k = 0; k < plan.fields.size(); ++k) {
    const FieldPlan::Field& f = plan.fields[k];
    for (std::uint32_t j = f.first_move; j < f.first_move + f.move_count; ++j)
      if (!move(plan.moves[j], moves[j])) return;
    const Step& s = layout.steps[static_cast<std::size_t>(f.step)];
    if (s.op == Op::D || s.w <= 0 || !place(static_cast<std::size_t>(s.w), fields[k])) return;
  }
  for (std::size_t j = 0; j < plan.tail.size(); ++j)
    if (!move(plan.tail[j], tail[j])) return;
  plan.fixed_write = true;
  plan.write_width = width;
  plan.field_write_column = std::move(fields);
  plan.move_column = std::move(moves);
  plan.tail_column = std::move(tail);
}

void finish_plan(const RecordLayout& layout, FieldPlan& plan) {
  plan.linear_tail = walk_tail(layout, plan);
  if (!plan.linear_tail) plan.tail.clear();
  plan.plain_tail = plan.linear_tail && plan.tail.empty();
  for (FieldPlan::Field& f : plan.fields) f.data = &layout.steps[static_cast<std::size_t>(f.step)];
  const auto step = [&](std::size_t k) -> const Step& {
    return layout.steps[static_cast<std::size_t>(plan.fields[k].step)];
  };
  const std::size_t n = plan.fields.size();
  plan.text_before.assign(1, 0);
  for (std::size_t k = 0; k < n; ++k) plan.text_before.push_back(plan.text_before.back() + (step(k).op == Op::A ? 1 : 0));
  fix_columns(layout, plan);
  fix_write_columns(layout, plan);
  plan.whole_text = n == 1 && step(0).op == Op::A && step(0).w < 0 &&
                    plan.fields[0].move_count == 0 && plan.plain_tail;
  plan.same_width_run.assign(n, 0);
  for (std::size_t k = n; k-- > 0;) {
    if (step(k).op != Op::A) continue;
    plan.same_width_run[k] = 1;
    if (k + 1 < n && step(k + 1).op == Op::A && step(k + 1).w == step(k).w && plan.fields[k + 1].move_count == 0)
      plan.same_width_run[k] += plan.same_width_run[k + 1];
  }
}

}  // namespace

// Walks the layout as the runner does with an item always at hand, from
// the first step to the final ")", noting moves and fields.
std::shared_ptr<const FieldPlan> plan_fields(const RecordLayout& layout) {
  if (!layout.has_data) return nullptr;
  auto plan = std::make_shared<FieldPlan>();
  std::vector<FieldPlan::Frame> stack{{0, 1}};
  std::uint32_t moves_before = 0;
  std::size_t pc = 1;
  for (;;) {
    const Step& s = layout.steps[pc];
    switch (s.op) {
      case Op::Begin:
        stack.push_back({static_cast<int>(pc), s.repeat});
        ++pc;
        break;
      case Op::End:
        if (--stack.back().left > 0) {
          pc = static_cast<std::size_t>(stack.back().begin) + 1;
          break;
        }
        stack.pop_back();
        if (stack.empty()) {
          finish_plan(layout, *plan);
          return plan;
        }
        ++pc;
        break;
      case Op::I:
      case Op::F:
      case Op::D:
      case Op::A: {
        if (plan->fields.size() == kMaxPlannedFields) return nullptr;
        const auto moves = static_cast<std::uint32_t>(plan->moves.size());
        plan->fields.push_back({static_cast<int>(pc), nullptr, moves_before, moves - moves_before});
        moves_before = moves;
        plan->end_pc = static_cast<int>(pc) + 1;
        plan->end_frames = stack;
        ++pc;
        break;
      }
      case Op::X:
      case Op::T:
        plan->moves.push_back({s.op, s.w});
        ++pc;
        break;
      case Op::Lit:
        plan->moves.push_back({s.op, static_cast<int>(pc)});
        plan->has_literal = true;
        ++pc;
        break;
      case Op::Slash:
        return nullptr;
    }
  }
}

int FormattedStatement::apply_moves(const FieldPlan& plan, const FieldPlan::Field& field) {
  for (std::uint32_t k = 0; k < field.move_count; ++k) {
    const FieldPlan::Move& m = plan.moves[field.first_move + k];
    if (m.op == Op::X) {
      move_to((has_pending_ ? pending_ : col_) + static_cast<std::size_t>(m.w));
    } else if (m.op == Op::T) {
      move_to(static_cast<std::size_t>(m.w - 1));
    } else if (put_chars(layout_->steps[static_cast<std::size_t>(m.w)].lit) != 0) {
      return status_;
    }
  }
  return 0;
}

void FormattedStatement::stand_after_plan(const FieldPlan& plan) {
  pc_ = plan.end_pc;
  depth_ = static_cast<int>(plan.end_frames.size());
  for (int k = 0; k < depth_; ++k)
    stack_[k] = Frame{plan.end_frames[static_cast<std::size_t>(k)].begin,
                      plan.end_frames[static_cast<std::size_t>(k)].left};
}

// Where the general walk would stand after the last field, and the end
// of the statement from there.
int FormattedStatement::finish_plan_walk(const FieldPlan& plan) {
  if (plan.plain_tail) return end_statement();
  stand_after_plan(plan);
  return finish();
}

bool FormattedStatement::put_planned(std::initializer_list<Item> items, int& result) {
  if (reading_ || status_ != 0 || pc_ != 1 || depth_ != 1 || !planned_fields_enabled()) return false;
  const FieldPlan* plan = layout_->fields.get();
  if (plan == nullptr) return false;
  if (!items_fill_plan(*plan, items)) return false;
  try {
    const FieldPlan::Field* field = plan->fields.data();
    for (const Item& item : items) {
      const std::size_t stride = item_stride(item.kind(), item.length());
      const auto* p = static_cast<const char*>(item.data());
      for (std::size_t i = 0; i < item.count(); ++i, ++field, p += stride) {
        if ((field->move_count != 0 && apply_moves(*plan, *field) != 0) ||
            transfer_out(*field->data, item.kind(), p, item.length()) != 0) {
          result = status_;
          return true;
        }
        consumed_since_reversion_ = true;
      }
    }
  } catch (const std::bad_alloc&) {
    if (channel_ != nullptr) channel_->discard_record();
    failure_report(kOutOfFreeSpace, "malloc failure", info_);
  }
  result = finish_plan_walk(*plan);
  return true;
}

void copy_text_field(std::string_view record, std::size_t col, std::size_t w, char* text,
                     std::size_t length) {
  const std::size_t skip = w > length ? w - length : 0;
  const std::size_t take = w - skip;  // = min(w, length)
  const std::size_t from = col + skip;
  std::size_t copied = 0;
  if (from < record.size() && take > 0) {
    copied = std::min(take, record.size() - from);
    copy_short(text, record.data() + from, copied);
  }
  if (length > copied) std::memset(text + copied, ' ', length - copied);
}

// An A field read in one copy. The characters of the record from the
// current column are copied, and blanks stand for those past its end, as
// transfer_in does one character at a time. When the field reaches past
// the last record of a file that has no line-feed (the end of the data
// inside the field), transfer_in itself reads it, to fail at the same
// character.
int FormattedStatement::read_chars_planned(const Step& s, char* text, std::size_t length) {
  if (int st = skip_pending(); st != 0) return st;
  const std::size_t w = s.w < 0 ? length : static_cast<std::size_t>(s.w);
  const std::string_view record = internal_ ? text_in_ : channel_->record();
  const bool data_ends = !internal_ && !channel_->record_has_line_feed();
  if (data_ends && col_ + w > record.size()) return transfer_in(s, Kind::text, text, length);
  copy_text_field(record, col_, w, text, length);
  col_ += w;
  return 0;
}

bool FormattedStatement::get_planned(std::span<const Into> items, int& result) {
  if (!reading_ || status_ != 0 || pc_ != 1 || depth_ != 1 || !planned_fields_enabled()) return false;
  const FieldPlan* plan = layout_->fields.get();
  if (plan == nullptr) return false;
  if (plan->has_literal) return false;
  if (!items_fill_plan(*plan, items)) return false;

  try {
    const FieldPlan::Field* field = plan->fields.data();
    for (const Into& item : items) {
      const std::size_t stride = item_stride(item.kind(), item.length());
      auto* p = static_cast<char*>(item.data());
      const std::size_t first = static_cast<std::size_t>(field - plan->fields.data());
      if (fills_a_stretch(*plan, first, item)) {
        apply_moves(*plan, *field);  // X and T only: no quoted text when reading
        Step stretch{Op::A};
        stretch.w = static_cast<int>(item.length() * item.count());
        if (const int st = read_chars_planned(stretch, p, item.length() * item.count()); st != 0) {
          result = st;
          return true;
        }
        field += item.count();
        consumed_since_reversion_ = true;
        continue;
      }
      for (std::size_t i = 0; i < item.count(); ++i, ++field, p += stride) {
        if (field->move_count != 0) apply_moves(*plan, *field);  // X and T only
        const Step& step = *field->data;
        const int st = item.kind() == Kind::text ? read_chars_planned(step, p, item.length())
                                                  : transfer_in(step, item.kind(), p, item.length());
        if (st != 0) {
          result = status_;
          return true;
        }
        consumed_since_reversion_ = true;
      }
    }
  } catch (const std::bad_alloc&) {
    failure_report(kOutOfFreeSpace, "malloc failure", info_);
  }
  result = finish_plan_walk(*plan);
  return true;
}

}  // namespace rec::detail
