// The public statement calls: begin, one transfer per item, end.
#include <new>
#include <type_traits>
#include <variant>

#include "direct.hpp"
#include "format_runner.hpp"
#include "freeform.hpp"

namespace rec {

using detail::FormattedStatement;
using detail::ListReader;
using detail::ListWriter;
using detail::ChannelIn;
using detail::ChannelOut;
using detail::TextIn;
using detail::TextOut;

namespace {

// Returns at the first item whose put fails, with the machine's status. For a formatted machine,
// put_planned is tried first. When it returns false it has transferred nothing, so the items then
// go one by one through put, and each item is moved by only one of the two paths.
template <typename Machine>
int run(Machine& m, std::initializer_list<Item> items) {
  // A machine that already holds a failure status transfers nothing and returns that status.
  if (m.status() != 0) return m.status();
  if constexpr (std::is_same_v<Machine, FormattedStatement>) {
    if (int st = 0; m.put_planned(items, st)) return st;
  }
  for (const Item& it : items) {
    if (m.put(it) != 0) return m.status();
  }
  return m.finish();
}

// This is the reading twin of the run above. get_planned declines before reading anything, and in
// that case the general per-item get reads all the items from the start.
template <typename Machine>
int run(Machine& m, std::span<const Into> items) {
  if (m.status() != 0) return m.status();
  if constexpr (std::is_same_v<Machine, FormattedStatement>) {
    if (int st = 0; m.get_planned(items, st)) return st;
  }
  for (const Into& it : items) {
    if (m.get(it) != 0) return m.status();
  }
  return m.finish();
}

// Running out of memory anywhere in a statement takes the failure path:
// the report, every file kept and cut, the abnormal end.
template <typename Body>
int guarded(int unit, bool reading, std::string_view layout, Body body) {
  // Only std::bad_alloc is caught here; any other exception thrown by the body passes on to the
  // caller.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    detail::out_of_memory(unit, reading, layout);
  }
}

// Passed in the place of a unit number by the statements on an in-memory record: read_text,
// write_text, read_list and PreparedRead.
constexpr int kTextRecord = -1;

// The general readings are kept out of line: a prepared reading's usual
// path is then only its check and its fields.
[[gnu::noinline]] int read_items(int unit, Layout layout, std::span<const Into> items,
                                 Exits exits) {
  // read_direct is tried first. When it returns true, the reading is done and the result is 0.
  // Otherwise a formatted machine on the channel does the whole reading, with its own planned path
  // included.
  return guarded(unit, true, layout.text(), [&] {
    if (detail::read_direct(unit, layout, items)) return 0;
    FormattedStatement m(ChannelIn{unit}, layout.text(), exits);
    return run(m, items);
  });
}

// The same order as read_items, on a record held in memory, with kTextRecord in the place of the
// unit.
[[gnu::noinline]] int read_text_items(std::string_view record, Layout layout,
                                      std::span<const Into> items, Exits exits) {
  return guarded(kTextRecord, true, layout.text(), [&] {
    if (detail::read_text_direct(record, layout, items)) return 0;
    FormattedStatement m(TextIn{record}, layout.text(), exits);
    return run(m, items);
  });
}

}  // namespace

// write_direct is tried first. Only when it returns false is a formatted machine built and run
// over the items.
int write(int unit, Layout layout, std::initializer_list<Item> items, Exits exits) {
  return guarded(unit, false, layout.text(), [&] {
    if (detail::write_direct(unit, layout, items)) return 0;
    FormattedStatement m(ChannelOut{unit}, layout.text(), exits);
    return run(m, items);
  });
}

// write_record_direct sits outside any guard. When it declines, the text goes through the general
// write as the single item of the layout "(a)".
int write_record(int unit, std::string_view text, Exits exits) {
  if (detail::write_record_direct(unit, text)) return 0;
  return write(unit, "(a)", {text}, exits);
}

// Forwards to the out-of-line read_items, so this entry point stays a single call.
int read(int unit, Layout layout, std::initializer_list<Into> items, Exits exits) {
  return read_items(unit, layout, items, exits);
}

// The record span is the whole output. kTextRecord names it in the failure path.
int write_text(std::span<char> record, Layout layout, std::initializer_list<Item> items,
               Exits exits) {
  return guarded(kTextRecord, false, layout.text(), [&] {
    if (detail::write_text_direct(record, layout, items)) return 0;
    FormattedStatement m(TextOut{record}, layout.text(), exits);
    return run(m, items);
  });
}

int read_text(std::string_view record, Layout layout, std::initializer_list<Into> items,
              Exits exits) {
  return read_text_items(record, layout, items, exits);
}

// write_list_reals is tried before the guard and write_list_direct inside it. The ListWriter runs
// only when both return false.
int write_list(int unit, std::initializer_list<Item> items, Exits exits) {
  if (detail::write_list_reals(unit, items)) return 0;
  return guarded(unit, false, "list io", [&] {
    if (detail::write_list_direct(unit, items)) return 0;
    ListWriter m(unit, exits);
    return run(m, items);
  });
}

// A list reading has no direct path, and "list io" stands for the layout in the failure report.
int read_list(std::string_view record, std::initializer_list<Into> items, Exits exits) {
  return guarded(kTextRecord, true, "list io", [&] {
    ListReader m(record, exits);
    return run(m, items);
  });
}

// ---- PreparedRead -------------------------------------------------------------

PreparedRead::PreparedRead(Layout layout, std::initializer_list<Into> items) : layout_(layout) {
  // The items are copied into items_, so read and read_text can reuse them after the initializer
  // list is gone. prepare_reading may return nullptr, and both readers check for that before using
  // fields_.
  try {
    items_.assign(items);
    fields_ = detail::prepare_reading(layout, items_);
  } catch (const std::bad_alloc&) {
    detail::out_of_memory(kTextRecord, true, layout.text());
  }
}

PreparedRead::~PreparedRead() = default;

int PreparedRead::read(int unit, Exits exits) {
  // With no prepared fields, or when read_prepared returns false, the general read_items runs with
  // the stored layout and items.
  if (fields_ != nullptr && detail::read_prepared(unit, *fields_)) return 0;
  return read_items(unit, layout_, items_, exits);
}

int PreparedRead::read_text(std::string_view record, Exits exits) {
  if (fields_ != nullptr && detail::read_text_prepared(record, *fields_)) return 0;
  return read_text_items(record, layout_, items_, exits);
}

// ---- Statement ----------------------------------------------------------------

class Statement::Impl {
 public:
  // The in_place_type tag picks which variant alternative is built from the forwarded arguments.
  template <typename M, typename... Args>
  explicit Impl(std::in_place_type_t<M> tag, Args&&... args) : machine(tag, std::forward<Args>(args)...) {}

  // finished and final_status freeze the outcome: once finish has run, put and get are ignored and
  // status returns the stored value.
  std::variant<FormattedStatement, ListWriter, ListReader> machine;
  bool finished = false;
  int final_status = 0;
};

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement Statement::write(int unit, std::string_view layout, Exits exits) {
  return Statement(std::make_unique<Impl>(std::in_place_type<FormattedStatement>, ChannelOut{unit}, layout, exits));
}

Statement Statement::read(int unit, std::string_view layout, Exits exits) {
  return Statement(std::make_unique<Impl>(std::in_place_type<FormattedStatement>, ChannelIn{unit}, layout, exits));
}

Statement Statement::write_text(std::span<char> record, std::string_view layout, Exits exits) {
  return Statement(std::make_unique<Impl>(std::in_place_type<FormattedStatement>, TextOut{record}, layout, exits));
}

Statement Statement::read_text(std::string_view record, std::string_view layout, Exits exits) {
  return Statement(std::make_unique<Impl>(std::in_place_type<FormattedStatement>, TextIn{record}, layout, exits));
}

Statement Statement::write_list(int unit, Exits exits) {
  return Statement(std::make_unique<Impl>(std::in_place_type<ListWriter>, unit, exits));
}

Statement Statement::read_list(std::string_view record, Exits exits) {
  return Statement(std::make_unique<Impl>(std::in_place_type<ListReader>, record, exits));
}

// Does nothing after finish or once the machine holds a failure status. It returns *this so that
// calls can be chained.
Statement& Statement::put(const Item& item) {
  if (!impl_->finished) {
    std::visit([&](auto& m) { if (m.status() == 0) m.put(item); }, impl_->machine);
  }
  return *this;
}

Statement& Statement::get(const Into& item) {
  if (!impl_->finished) {
    std::visit([&](auto& m) { if (m.status() == 0) m.get(item); }, impl_->machine);
  }
  return *this;
}

// A second call returns the stored status without running the machine again. The machine's own
// finish runs only when its status is still 0.
int Statement::finish() {
  if (impl_->finished) return impl_->final_status;
  impl_->finished = true;
  impl_->final_status = std::visit(
      [](auto& m) { return m.status() != 0 ? m.status() : m.finish(); }, impl_->machine);
  return impl_->final_status;
}

// Before finish, this reports the machine's live status. After finish, it reports the frozen one.
int Statement::status() const {
  if (impl_->finished) return impl_->final_status;
  return std::visit([](auto& m) { return m.status(); }, impl_->machine);
}

}  // namespace rec
