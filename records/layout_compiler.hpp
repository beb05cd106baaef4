// The layout compiler: a layout text such as "(1X,I2,A1,2(I4,1X,I2.2))"
// becomes a flat sequence of steps that the runner (format_runner.hpp)
// walks item by item. The syntax itself lives in records/layout.hpp, whose
// parser also checks every layout literal while the program is built; here
// it fills the steps.
//
// The compiled form, for anyone who walks it:
//  * steps[0] is the Begin of the outermost parentheses and steps.back()
//    its End; every Begin/End pair carries the index of its partner in
//    `match` and the Begin its repeat count.
//  * A data descriptor with a repeat count ("2F7.3") is wrapped in a
//    synthetic Begin/End pair with that count; a bare one is a single step.
//  * Data steps (I, F, D, A) each take one item. I: w, d = minimum digits
//    or -1. F, D: w and d. A: w, or -1 for plain A (the item's length).
//  * X carries its distance in w, T its 1-based column in w, Lit its text.
//  * Slash ends the record; "3/" is a synthetic group around one Slash.
//  * `reversion` is the index of the Begin where processing resumes when
//    the final ")" is reached with items left (0: the start).
// Compiled layouts are immutable and cached by text for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.hpp"

namespace rec::detail {

enum class Op : std::uint8_t { I, F, D, A, X, T, Slash, Lit, Begin, End };

struct Step {
  explicit Step(Op o) : op(o) {}
  Op op;
  bool synthetic = false;  // a Begin/End made for a repeated data descriptor
  int w = 0;               // width (A: -1 for plain A); X: n; T: column
  int d = -1;              // F/D: digits; I: minimum digits (-1 none)
  int repeat = 1;          // Begin: repeat count
  int match = 0;           // Begin: index of its End; End: index of its Begin
  std::string lit;         // quoted text
};

struct FieldPlan;

struct RecordLayout {
  std::string text;        // the layout through its closing parenthesis
  std::vector<Step> steps; // steps[0] is the outer Begin, steps.back() its End
  int reversion = 0;       // index of the Begin where reversion resumes
  bool has_data = false;
  std::shared_ptr<const FieldPlan> fields;  // simple fields only (simple_fields.hpp)
};

// Compiles a layout; nullptr when it does not parse. Cached by text: a
// layout the cache holds lives for the whole run and is handed out as a
// plain pointer, with no count to keep; one the full cache cannot take is
// owned through `keep` for as long as the caller needs it. A `constant`
// text (a layout of the program's own code) is known by its address and
// length alone.
const RecordLayout* compile(std::string_view text, std::shared_ptr<const RecordLayout>& keep,
                            bool constant = false);

// The layouts of the program's own statements are literals: the same text
// at the same address on every call. A small table indexed by that address
// finds them without hashing the text (compile() fills it with layouts the
// cache holds); for a layout that arrived as data the text is still
// compared, as a caller may build different layouts in one buffer.
struct RecentLayout {
  const char* data;
  std::size_t size;
  const std::string* key;  // the cache's own copy of the text
  const RecordLayout* layout;
};
inline constexpr std::size_t kRecentLayouts = 64;
extern RecentLayout g_recent_layouts[kRecentLayouts];
inline RecentLayout& recent_layout_slot(std::string_view text) {
  const auto address = reinterpret_cast<std::uintptr_t>(text.data());
  return g_recent_layouts[((address >> 3) ^ (address >> 9) ^ text.size()) % kRecentLayouts];
}
// A constant layout found in that table, with no call; nullptr when it is
// not there (compile() then finds or builds it).
inline const RecordLayout* recent_constant_layout(Layout layout) {
  if (!layout.constant()) return nullptr;
  const std::string_view text = layout.text();
  const RecentLayout& slot = recent_layout_slot(text);
  return slot.data == text.data() && slot.size == text.size() ? slot.layout : nullptr;
}

}  // namespace rec::detail
