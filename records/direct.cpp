// Statements on layouts of simple fields in one straight pass (direct.hpp).
#include "direct.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "channel.hpp"
#include "failure.hpp"
#include "freeform.hpp"
#include "layout_compiler.hpp"
#include "numeric.hpp"
#include "simple_fields.hpp"

namespace rec::detail {

namespace {

// Numbers held between checking a record and storing it.
constexpr std::size_t kMaxNumbers = 64;
// A record written in one piece; a longer one is built by the runner.
constexpr std::size_t kMaxRecord = 4096;

// The plan of a layout the cache holds, or nullptr (a layout that does not
// parse, one the full cache could not take, one of other than simple fields).
const FieldPlan* cached_plan(Layout source, const RecordLayout*& layout) {
  layout = recent_constant_layout(source);
  if (layout == nullptr) {
    std::shared_ptr<const RecordLayout> keep;
    layout = compile(source.text(), keep, source.constant());
    if (layout == nullptr || keep != nullptr) return nullptr;
  }
  return layout->fields.get();
}

union Number {
  std::int32_t i;
  double x;
};

// The characters of a numeric field starting at `col`: up to w of them,
// cut at the end of the record (which ends the field).
std::string_view numeric_chars(std::string_view record, std::size_t col, std::size_t w) {
  if (col >= record.size()) return {};
  return record.substr(col, std::min(w, record.size() - col));
}

// A comma, which ends a field early (the runner's case), is no character
// of a number: it makes the reading fail here like any other.
bool read_number(const Step& s, std::string_view chars, Number& out) {
  if (s.op == Op::I) return read_int_chars(chars, out.i);
  RealFieldText number;
  for (const char c : chars)
    if (!number.take(c)) return false;
  if (!number.complete()) return false;
  out.x = number.value(s.d);
  return true;
}

// Walks the fields of `plan` over `record` for `items`. With kStore false
// it only reads the numbers into `numbers` and says whether all of them
// read cleanly; with kStore true it stores them and the texts.
template <bool kStore>
bool walk_fields(const FieldPlan& plan, std::string_view record, std::span<const Into> items,
                 Number* numbers) {
  const FieldPlan::Field* field = plan.fields.data();
  Columns at;
  std::size_t n = 0;
  for (const Into& item : items) {
    const std::size_t stride = item_stride(item.kind(), item.length());
    auto* p = static_cast<char*>(item.data());
    const auto first = static_cast<std::size_t>(field - plan.fields.data());
    if (fills_a_stretch(plan, first, item)) {
      for (std::uint32_t k = 0; k < field->move_count; ++k)
        at.move(plan.moves[field->first_move + k]);
      at.settle();
      const std::size_t w = item.length() * item.count();
      if constexpr (kStore) copy_text_field(record, at.col, w, p, w);
      at.col += w;
      field += item.count();
      continue;
    }
    for (std::size_t i = 0; i < item.count(); ++i, ++field, p += stride) {
      for (std::uint32_t k = 0; k < field->move_count; ++k)
        at.move(plan.moves[field->first_move + k]);
      at.settle();
      const Step& s = *field->data;
      if (item.kind() == Kind::text) {
        const std::size_t w = s.w < 0 ? item.length() : static_cast<std::size_t>(s.w);
        if constexpr (kStore) copy_text_field(record, at.col, w, p, item.length());
        at.col += w;
        continue;
      }
      if (s.w <= 0) return false;
      const auto w = static_cast<std::size_t>(s.w);
      if constexpr (kStore) {
        if (s.op == Op::I) {
          store_number(item.kind(), p, 0, numbers[n].i, true);
        } else {
          store_number(item.kind(), p, numbers[n].x, 0, false);
        }
      } else {
        if (n == kMaxNumbers || !read_number(s, numeric_chars(record, at.col, w), numbers[n]))
          return false;
      }
      ++n;
      // The field ends at its width or at the record's end, whichever is
      // first; never before where it began.
      at.col = std::max(at.col, std::min(at.col + w, record.size()));
    }
  }
  return true;
}

// The same reading when every field starts at its fixed column: the
// numbers are read first, and only when all of them read cleanly is
// anything stored.
bool read_fixed_columns(const FieldPlan& plan, std::string_view record,
                        std::span<const Into> items) {
  Number numbers[kMaxNumbers];
  const FieldPlan::Field* fields = plan.fields.data();
  std::size_t k = 0;
  std::size_t n = 0;
  for (const Into& item : items) {
    if (item.kind() == Kind::text) {
      k += item.count();
      continue;
    }
    for (std::size_t i = 0; i < item.count(); ++i, ++k, ++n) {
      const Step& s = *fields[k].data;
      if (n == kMaxNumbers ||
          !read_number(s, record.substr(fields[k].column, static_cast<std::size_t>(s.w)),
                       numbers[n]))
        return false;
    }
  }
  k = 0;
  n = 0;
  for (const Into& item : items) {
    auto* p = static_cast<char*>(item.data());
    const std::size_t count = item.count();
    if (item.kind() == Kind::text) {
      const std::size_t length = item.length();
      if (fills_a_stretch(plan, k, item)) {
        copy_text_field(record, fields[k].column, length * count, p, length * count);
      } else {
        for (std::size_t i = 0; i < count; ++i, p += length) {
          const FieldPlan::Field& f = fields[k + i];
          const std::size_t w = f.data->w < 0 ? length : static_cast<std::size_t>(f.data->w);
          copy_text_field(record, f.column, w, p, length);
        }
      }
      k += count;
      continue;
    }
    const std::size_t stride = item_stride(item.kind(), item.length());
    for (std::size_t i = 0; i < count; ++i, ++k, ++n, p += stride) {
      if (fields[k].data->op == Op::I) {
        store_number(item.kind(), p, 0, numbers[n].i, true);
      } else {
        store_number(item.kind(), p, numbers[n].x, 0, false);
      }
    }
  }
  return true;
}

bool read_record(const FieldPlan& plan, std::string_view record, std::span<const Into> items) {
  if (plan.fixed_columns && record.size() >= plan.number_reach)
    return read_fixed_columns(plan, record, items);
  Number numbers[kMaxNumbers];
  if (!walk_fields<false>(plan, record, items, numbers)) return false;
  walk_fields<true>(plan, record, items, numbers);
  return true;
}

// A record built in one piece, as the runner places characters: at the
// current column (after a pending move), overwriting, blanks filling any
// gap before them.
class RecordBuilder {
 public:
  // `limit`: a pending move must stay below it (a text record's length),
  // or no limit.
  explicit RecordBuilder(std::size_t limit) : limit_(limit) {}

  // Room for `n` characters at the current column, or nullptr.
  char* reserve(std::size_t n) {
    if (at_.has_pending) {
      if (at_.pending >= limit_)
        return nullptr;  // off the end of a text record: the runner reports it
      at_.settle();
    }
    if (at_.col + n > kMaxRecord) return nullptr;
    if (at_.col > hw_) {
      // Usually the blank or two of an X move.
      if (at_.col - hw_ <= 2) {
        buf_[hw_] = ' ';
        buf_[at_.col - 1] = ' ';
      } else {
        std::memset(buf_ + hw_, ' ', at_.col - hw_);
      }
    }
    char* field = buf_ + at_.col;
    at_.col += n;
    hw_ = std::max(hw_, at_.col);
    return field;
  }
  bool put(std::string_view chars) {
    char* field = reserve(chars.size());
    if (field == nullptr) return false;
    if (!chars.empty()) std::memcpy(field, chars.data(), chars.size());
    return true;
  }
  bool apply(const RecordLayout& layout, const FieldPlan::Move& m) {
    if (m.op != Op::Lit) {
      at_.move(m);
      return true;
    }
    return put(layout.steps[static_cast<std::size_t>(m.w)].lit);
  }
  std::string_view text() const { return {buf_, hw_}; }

 private:
  std::size_t limit_;
  Columns at_;
  std::size_t hw_ = 0;
  char buf_[kMaxRecord];
};

// The number an item holds; an integer also as itself in `iv`.
double item_number(const Item& item, const char* p, std::int32_t& iv) {
  double x = 0;
  switch (item.kind()) {
    case Kind::integer:
      std::memcpy(&iv, p, sizeof iv);
      x = iv;
      break;
    case Kind::real32: {
      float f = 0;
      std::memcpy(&f, p, sizeof f);
      x = static_cast<double>(f);
      break;
    }
    case Kind::real64:
      std::memcpy(&x, p, sizeof x);
      break;
    case Kind::text:
      break;
  }
  return x;
}

// A field of w > 0 characters under I, F or A with a width, edited as
// the runner edits it into `field`.
void edit_field(const Step& s, const Item& item, const char* p, char* field, std::size_t w,
                std::string& scratch) {
  if (item.kind() == Kind::text) {
    // Blanks in front of a short text; of a long one, its first w
    // characters. (An empty text may have no storage at all.)
    const std::size_t shown = std::min(w, item.length());
    if (w > shown) std::memset(field, ' ', w - shown);
    copy_short(field + (w - shown), p, shown);
    return;
  }
  std::int32_t iv = 0;
  const double x = item_number(item, p, iv);
  if (s.op == Op::I) {
    if (item.kind() != Kind::integer) iv = whole_part(x);  // a real under I: its whole part
    edit_int_into(field, w, iv, s.d);
  } else if (!edit_fixed_into(field, w, x, s.d)) {
    scratch.clear();
    edit_fixed(scratch, x, s.w, s.d);
    std::memcpy(field, scratch.data(), w);
  }
}

// One field, edited as the runner edits it, placed in the record.
bool put_field(const Step& s, const Item& item, const char* p, RecordBuilder& record,
               std::string& scratch) {
  if (item.kind() == Kind::text && s.w < 0) return record.put(std::string_view(p, item.length()));
  if (s.op == Op::D) {
    std::int32_t iv = 0;
    const double x = item_number(item, p, iv);
    scratch.clear();
    edit_exp(scratch, x, s.w, s.d);
    return record.put(scratch);
  }
  const std::size_t w = s.w > 0 ? static_cast<std::size_t>(s.w) : 0;
  char* field = record.reserve(w);
  if (field == nullptr) return false;
  // No characters for a width of 0; a pending move still took effect.
  if (w > 0) edit_field(s, item, p, field, w, scratch);
  return true;
}

bool build_record(const RecordLayout& layout, const FieldPlan& plan,
                  std::initializer_list<Item> items, RecordBuilder& record) {
  static std::string scratch;
  const FieldPlan::Field* field = plan.fields.data();
  for (const Item& item : items) {
    const std::size_t stride = item_stride(item.kind(), item.length());
    const auto* p = static_cast<const char*>(item.data());
    for (std::size_t i = 0; i < item.count(); ++i, ++field, p += stride) {
      for (std::uint32_t k = 0; k < field->move_count; ++k)
        if (!record.apply(layout, plan.moves[field->first_move + k])) return false;
      if (!put_field(*field->data, item, p, record, scratch)) return false;
    }
  }
  for (const FieldPlan::Move& m : plan.tail)
    if (!record.apply(layout, m)) return false;
  return true;
}

// One field of a fixed record: a single-precision value under F is edited
// from the float itself when the field is short (edit_float_fixed_into),
// anything else as edit_field edits it.
inline void edit_fixed_column(const Step& s, const Item& item, const char* p, char* field,
                              std::string& scratch) {
  const auto w = static_cast<std::size_t>(s.w);
  if (item.kind() == Kind::real32 && s.op == Op::F) {
    float f = 0;
    std::memcpy(&f, p, sizeof f);
    if (edit_float_fixed_into(field, w, f, s.d) ||
        edit_fixed_into(field, w, static_cast<double>(f), s.d))
      return;
  }
  edit_field(s, item, p, field, w, scratch);
}

// The same record when its columns are fixed (plan.fixed_write): blanks
// first, then every field and quoted text edited in place at its column,
// in the order the builder would place them, so a later one still
// overwrites an earlier one.
std::string_view build_fixed_record(const RecordLayout& layout, const FieldPlan& plan,
                                    std::initializer_list<Item> items, char* buf) {
  static std::string scratch;
  const std::size_t width = plan.write_width;
  std::memset(buf, ' ', width);
  const auto put_text = [&](const FieldPlan::Move& m, std::uint32_t column) {
    const std::string& lit = layout.steps[static_cast<std::size_t>(m.w)].lit;
    std::memcpy(buf + column, lit.data(), lit.size());
  };
  // The plan is read through locals: the record's characters may alias
  // anything, so each store would otherwise make the plan be read again.
  const FieldPlan::Field* field = plan.fields.data();
  const std::uint32_t* column = plan.field_write_column.data();
  if (!plan.has_literal) {
    // Nothing but fields and moves, and the moves are in the columns.
    for (const Item& item : items) {
      const auto* p = static_cast<const char*>(item.data());
      if (item.count() == 1) {
        edit_fixed_column(*field->data, item, p, buf + *column, scratch);
        ++field;
        ++column;
        continue;
      }
      const std::size_t stride = item_stride(item.kind(), item.length());
      for (std::size_t i = 0; i < item.count(); ++i, ++field, ++column, p += stride)
        edit_fixed_column(*field->data, item, p, buf + *column, scratch);
    }
    return {buf, width};
  }
  const FieldPlan::Move* moves = plan.moves.data();
  const std::uint32_t* move_column = plan.move_column.data();
  for (const Item& item : items) {
    const auto* p = static_cast<const char*>(item.data());
    const std::size_t stride = item_stride(item.kind(), item.length());
    for (std::size_t i = 0; i < item.count(); ++i, ++field, ++column, p += stride) {
      for (std::uint32_t k = field->first_move; k < field->first_move + field->move_count; ++k)
        if (moves[k].op == Op::Lit) put_text(moves[k], move_column[k]);
      edit_fixed_column(*field->data, item, p, buf + *column, scratch);
    }
  }
  for (std::size_t k = 0; k < plan.tail.size(); ++k)
    if (plan.tail[k].op == Op::Lit) put_text(plan.tail[k], plan.tail_column[k]);
  return {buf, width};
}

// A layout the direct writing can take: cached, planned, the items filling
// its fields, and nothing after the last field that goes round again.
// Whether the items fill the plan's fields (items_fill_plan), first for
// the usual statement of one item per field, which needs no counting.
bool items_fill_write_plan(const FieldPlan& plan, std::initializer_list<Item> items) {
  const std::size_t n = items.size();
  if (n != plan.fields.size()) return items_fill_plan(plan, items);
  const std::uint32_t* text_before = plan.text_before.data();
  const Item* item = items.begin();
  for (std::size_t k = 0; k < n; ++k) {
    if (item[k].count() != 1) return items_fill_plan(plan, items);
    if ((item[k].kind() == Kind::text) != (text_before[k + 1] != text_before[k])) return false;
  }
  return true;
}

const FieldPlan* write_plan(Layout source, std::initializer_list<Item> items,
                            const RecordLayout*& layout) {
  if (!planned_fields_enabled()) return nullptr;
  const FieldPlan* plan = cached_plan(source, layout);
  if (plan == nullptr || !plan->linear_tail || !items_fill_write_plan(*plan, items)) return nullptr;
  return plan;
}

const FieldPlan* read_plan(Layout source, std::span<const Into> items,
                           const RecordLayout*& layout) {
  if (!planned_fields_enabled()) return nullptr;
  const FieldPlan* plan = cached_plan(source, layout);
  if (plan == nullptr || plan->has_literal || !items_fill_plan(*plan, items)) return nullptr;
  return plan;
}

Channel* channel_of(int unit) { return ChannelTable::instance().find(unit); }

// Memory ran out while a record was built or stored: the report the
// runner gives for its statement.
[[noreturn]] void no_memory_for(const Channel* channel, int unit, const RecordLayout& layout) {
  ReportInfo info;
  info.internal = channel == nullptr;
  info.unit = channel == nullptr ? -1 : unit;
  if (channel != nullptr) info.name = channel->name();
  info.layout = layout.text;
  failure_report(kOutOfFreeSpace, "malloc failure", info);
}

}  // namespace

std::unique_ptr<const PreparedRead::Fields> prepare_reading(Layout source,
                                                            std::span<const Into> items) {
  const RecordLayout* layout = nullptr;
  const FieldPlan* plan = read_plan(source, items, layout);
  if (plan == nullptr || !plan->fixed_columns) return nullptr;
  auto prepared = std::make_unique<PreparedRead::Fields>();
  prepared->reach = plan->number_reach;
  // Items that share storage are left to the general reading, where the
  // later one stored wins.
  for (std::size_t a = 0; a < items.size(); ++a) {
    const auto* p = static_cast<const char*>(items[a].data());
    const std::size_t bytes = item_stride(items[a].kind(), items[a].length()) * items[a].count();
    if (bytes == 0) continue;
    if (items_overlap(p, p + bytes, items.subspan(a + 1))) return nullptr;
    if (prepared->lowest == nullptr || p < prepared->lowest) prepared->lowest = p;
    if (prepared->highest == nullptr || p + bytes > prepared->highest)
      prepared->highest = p + bytes;
  }
  const FieldPlan::Field* fields = plan->fields.data();
  std::size_t k = 0;
  for (const Into& item : items) {
    auto* p = static_cast<char*>(item.data());
    const std::size_t count = item.count();
    if (item.kind() == Kind::text) {
      const std::size_t length = item.length();
      if (fills_a_stretch(*plan, k, item)) {
        prepared->texts.push_back({fields[k].column, length * count, length * count, p});
      } else {
        for (std::size_t i = 0; i < count; ++i, p += length) {
          const FieldPlan::Field& f = fields[k + i];
          const std::size_t w = f.data->w < 0 ? length : static_cast<std::size_t>(f.data->w);
          prepared->texts.push_back({f.column, w, length, p});
        }
      }
      k += count;
      continue;
    }
    // Integers under I only: any other number takes the general reading.
    if (item.kind() != Kind::integer) return nullptr;
    for (std::size_t i = 0; i < count; ++i, ++k, p += sizeof(std::int32_t)) {
      if (fields[k].data->op != Op::I || prepared->numbers.size() == kMaxNumbers) return nullptr;
      prepared->numbers.push_back(
          {fields[k].column, static_cast<std::size_t>(fields[k].data->w), p});
    }
  }
  return prepared;
}

namespace {

// A record at least as long as the prepared numbers reach: the numbers are
// read first, and only when all of them read cleanly is anything stored.
bool read_prepared_record(const PreparedRead::Fields& prepared, std::string_view record) {
  if (!planned_fields_enabled() || record.size() < prepared.reach) return false;
  std::int32_t numbers[kMaxNumbers];
  std::size_t n = 0;
  for (const PreparedRead::Fields::Number& f : prepared.numbers)
    if (!read_int_chars(record.substr(f.column, f.width), numbers[n++])) return false;
  n = 0;
  for (const PreparedRead::Fields::Number& f : prepared.numbers)
    std::memcpy(f.into, &numbers[n++], sizeof(std::int32_t));
  for (const PreparedRead::Fields::Text& f : prepared.texts) {
    if (f.width == f.length && f.column + f.width <= record.size()) {
      std::memcpy(f.into, record.data() + f.column, f.width);  // the whole field in the record
    } else {
      copy_text_field(record, f.column, f.width, f.into, f.length);
    }
  }
  return true;
}

}  // namespace

bool read_prepared(int unit, const PreparedRead::Fields& prepared) {
  Channel* channel = channel_of(unit);
  std::string_view record;
  if (channel == nullptr || !channel->peek_whole_record(record) ||
      !read_prepared_record(prepared, record))
    return false;
  channel->take_peeked_record(record.size());
  return true;
}

bool read_text_prepared(std::string_view record, const PreparedRead::Fields& prepared) {
  if (record.data() == nullptr) record = std::string_view("", 0);
  // An item stored in the text it is read from would change later fields.
  if (record.data() < prepared.highest && prepared.lowest < record.data() + record.size())
    return false;
  return read_prepared_record(prepared, record);
}

bool read_direct(int unit, Layout source, std::span<const Into> items) {
  Channel* channel = channel_of(unit);
  std::string_view record;
  if (channel == nullptr || !channel->peek_whole_record(record)) return false;
  const RecordLayout* layout = nullptr;
  const FieldPlan* plan = read_plan(source, items, layout);
  if (plan == nullptr || !read_record(*plan, record, items)) return false;
  channel->take_peeked_record(record.size());
  return true;
}

bool read_text_direct(std::string_view record, Layout source, std::span<const Into> items) {
  const RecordLayout* layout = nullptr;
  const FieldPlan* plan = read_plan(source, items, layout);
  if (record.data() == nullptr) record = std::string_view("", 0);
  // An item stored in the text it is read from would change later fields.
  const char* end = record.data() + record.size();
  return plan != nullptr && !items_overlap(record.data(), end, items) &&
         read_record(*plan, record, items);
}

bool write_direct(int unit, Layout source, std::initializer_list<Item> items) {
  Channel* channel = channel_of(unit);
  if (channel == nullptr || !channel->between_written_records()) return false;
  const RecordLayout* layout = nullptr;
  const FieldPlan* plan = write_plan(source, items, layout);
  if (plan == nullptr) return false;
  try {
    // "(A)" with one text: the record is the text. (The plan took the
    // items, so a lone item is that text.)
    if (plan->whole_text && items.size() == 1 && items.begin()->length() <= kMaxRecord) {
      const Item& item = *items.begin();
      channel->add_record(std::string_view(static_cast<const char*>(item.data()), item.length()));
      return true;
    }
    if (plan->fixed_write && plan->write_width <= kMaxRecord) {
      static char buf[kMaxRecord];
      channel->add_record(build_fixed_record(*layout, *plan, items, buf));
      return true;
    }
    RecordBuilder record(static_cast<std::size_t>(-1));
    if (!build_record(*layout, *plan, items, record)) return false;
    channel->add_record(record.text());
  } catch (const std::bad_alloc&) {
    no_memory_for(channel, unit, *layout);
  }
  return true;
}

bool write_record_direct(int unit, std::string_view text) {
  if (!planned_fields_enabled() || text.size() > kMaxRecord) return false;
  Channel* channel = channel_of(unit);
  if (channel == nullptr || !channel->between_written_records()) return false;
  try {
    channel->add_record(text);
  } catch (const std::bad_alloc&) {
    out_of_memory(unit, false, "(a)");
  }
  return true;
}

bool write_list_reals(int unit, std::initializer_list<Item> items) {
  if (items.size() > 4 || !planned_fields_enabled()) return false;
  Channel* channel = channel_of(unit);
  if (channel == nullptr || !channel->between_written_records()) return false;
  char text[4 * kListRealMax + 1];  // and the line-feed
  std::size_t n = 0;
  for (const Item& item : items) {
    if (item.count() != 1 || (item.kind() != Kind::real32 && item.kind() != Kind::real64))
      return false;
    const double x = item.kind() == Kind::real32
                         ? static_cast<double>(*static_cast<const float*>(item.data()))
                         : *static_cast<const double*>(item.data());
    // Every value starts below column 80: the text has room for it.
    const std::size_t length = list_real_into(text + n, x);
    // A value that would reach column 80 starts a record of its own: the
    // general writing does that.
    if (n != 0 && n + length >= 80) return false;
    n += length;
  }
  text[n] = '\n';
  try {
    channel->add_record_with_line_feed(std::string_view(text, n + 1));
  } catch (const std::bad_alloc&) {
    out_of_memory(unit, false, "list io");
  }
  return true;
}

bool write_list_direct(int unit, std::initializer_list<Item> items) {
  if (!planned_fields_enabled()) return false;
  Channel* channel = channel_of(unit);
  if (channel == nullptr || !channel->between_written_records()) return false;
  // The records in one buffer, each end marked, before any reaches the
  // channel; more than the buffer holds is left to the writer.
  struct ToBuffer {
    char text[kMaxRecord];
    std::size_t size = 0;
    std::size_t ends[kMaxRecord + 1];  // every record holds a character at least, but the last
    std::size_t records = 0;
    bool full = false;
    void add(std::string_view chars) {
      if (full || chars.size() > kMaxRecord - size) {
        full = true;
        return;
      }
      std::memcpy(text + size, chars.data(), chars.size());
      size += chars.size();
    }
    // The rest of a long array still lays out its records once the buffer
    // is full: their ends are not kept either.
    void end_record() {
      if (full || records == std::size(ends)) {
        full = true;
        return;
      }
      ends[records++] = size;
    }
  };
  static ToBuffer out;
  static std::string scratch;
  out.size = 0;
  out.records = 0;
  out.full = false;
  std::size_t col = 0;
  try {
    for (const Item& item : items) {
      lay_out_list_item(item, col, scratch, out);
      if (out.full) return false;
    }
    out.end_record();
    if (out.full) return false;
    std::size_t from = 0;
    for (std::size_t r = 0; r < out.records; ++r) {
      channel->add_record(std::string_view(out.text + from, out.ends[r] - from));
      from = out.ends[r];
    }
  } catch (const std::bad_alloc&) {
    out_of_memory(unit, false, "list io");
  }
  return true;
}

bool write_text_direct(std::span<char> out, Layout source, std::initializer_list<Item> items) {
  const RecordLayout* layout = nullptr;
  const FieldPlan* plan = write_plan(source, items, layout);
  // An item stored in the record itself would be read after the fields
  // before it were written over it.
  if (plan == nullptr || items_overlap(out.data(), out.data() + out.size(), items)) return false;
  if (plan->fixed_write && plan->write_width <= out.size() && plan->write_width <= kMaxRecord) {
    // Built where it is kept: the columns past it are blanks.
    try {
      build_fixed_record(*layout, *plan, items, out.data());
    } catch (const std::bad_alloc&) {
      no_memory_for(nullptr, -1, *layout);
    }
    std::memset(out.data() + plan->write_width, ' ', out.size() - plan->write_width);
    return true;
  }
  RecordBuilder record(out.size());
  try {
    if (!build_record(*layout, *plan, items, record)) return false;
  } catch (const std::bad_alloc&) {
    no_memory_for(nullptr, -1, *layout);
  }
  const std::string_view text = record.text();
  const std::size_t kept = std::min(text.size(), out.size());
  if (kept > 0) std::memcpy(out.data(), text.data(), kept);
  if (out.size() > kept) std::memset(out.data() + kept, ' ', out.size() - kept);
  return true;
}

}  // namespace rec::detail

namespace rec {

bool take_whole_record(int unit, std::string_view& record) {
  if (!detail::planned_fields_enabled()) return false;
  detail::Channel* channel = detail::ChannelTable::instance().find(unit);
  if (channel == nullptr || !channel->peek_whole_record(record)) return false;
  channel->take_peeked_record(record.size());
  return true;
}

}  // namespace rec
