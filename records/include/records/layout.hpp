// Layout texts: their syntax, and the layout type of the statement calls.
//
// A layout written in the program's own code, such as
//   rec::write(7, "(1X,I2,A1,4X,A16)", {row, flag, name});
// becomes a rec::Layout through a consteval constructor that runs the
// parser below while the program is built: a layout that does not parse
// stops the build. A layout that arrives as data (read from a file, made
// by a fuzzer) is wrapped with Layout::from_data() and is checked when
// its statement runs, failing with code 100 "error in format".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rec {

namespace layout_syntax {

inline constexpr int kMaxCount = 32767;  // repeat counts, widths, columns
inline constexpr int kMaxDigits = 500;   // fraction digits of F and D
inline constexpr int kMaxDepth = 32;     // group nesting
// Work of one pass through a layout: the characters its fields, texts and
// moves produce plus the group steps, with repeat counts multiplied out.
// Nested repeat counts could otherwise ask for 32767^32 steps before the
// first item, a statement that never ends. The system's layouts need a few
// hundred; longer records still come from reversion and long text items.
inline constexpr long long kMaxPassWork = 1 << 16;

enum class Data : std::uint8_t { I, F, D, A };

// The parser reports what it finds, left to right, to a sink:
//   begin(repeat, synthetic)  a group opens; synthetic for "2F7.3" and "3/"
//   end(synthetic)            the group last opened closes
//   data(kind, w, d)          I (d: minimum digits or -1), F, D, A (w -1: plain A)
//   move(n)                   nX
//   tab(column)               Tn
//   slash()                   "/"
//   literal(raw, delimiter)   quoted text, doubled delimiters still doubled
//   reversion_here()          the next begin() is the reversion point
// and run() returns whether the whole text parsed.
template <typename Sink>
class Parser {
 public:
  constexpr Parser(std::string_view text, Sink& sink) : text_(text), sink_(sink) {}

  constexpr bool run() {
    skip_blanks();
    open_at_ = pos_;
    if (!eat('(')) return false;
    if (!group(1, 0)) return false;
    return work_ <= kMaxPassWork;
  }
  // The layout through its closing parenthesis (after a successful run).
  constexpr std::string_view text() const { return text_.substr(open_at_, pos_ - open_at_); }

 private:
  static constexpr long long kCap = kMaxPassWork + 1;

  // Work accounting (see kMaxPassWork), saturating just above the limit.
  constexpr void open_work(int repeat) {
    work_ = std::min(kCap, work_ + mult_[wdepth_]);
    mult_[wdepth_ + 1] = std::min(kCap, mult_[wdepth_] * repeat);
    ++wdepth_;
  }
  constexpr void close_work() {
    work_ = std::min(kCap, work_ + mult_[wdepth_]);
    --wdepth_;
  }
  constexpr void step_work(long long cost) { work_ = std::min(kCap, work_ + mult_[wdepth_] * cost); }

  static constexpr int upper(char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
  }
  constexpr void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  constexpr int peek() {
    skip_blanks();
    return pos_ < text_.size() ? upper(text_[pos_]) : -1;
  }
  constexpr bool eat(char c) {
    if (peek() == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Digits, blanks among them ignored; -1 when there are none, -2 when the
  // number passes kMaxCount.
  constexpr int number() {
    if (peek() < '0' || peek() > '9') return -1;
    long v = 0;
    while (peek() >= '0' && peek() <= '9') {
      v = v * 10 + (text_[pos_++] - '0');
      if (v > kMaxCount) return -2;
    }
    return static_cast<int>(v);
  }

  // The items of a group whose "(" was just consumed, up to and including
  // its ")".
  constexpr bool group(int repeat, int depth) {
    if (depth >= kMaxDepth) return false;
    sink_.begin(repeat, false);
    open_work(repeat);
    bool first = true;
    for (;;) {
      if (eat(')')) break;
      if (!first) eat(',');  // commas are optional around "/" and quoted text
      if (eat(')')) break;
      first = false;
      if (!item(depth)) return false;
    }
    sink_.end(false);
    close_work();
    return true;
  }

  // A data descriptor or "/", with its repeat count.
  constexpr void repeated(int repeat, Data kind, int w, int d, bool slash) {
    // "2F7.3" behaves as "(F7.3,F7.3)" but is not a reversion point; "3/"
    // is one step repeated, so the steps stay proportional to the text.
    if (repeat != 1) {
      sink_.begin(repeat, true);
      open_work(repeat);
    }
    if (slash) {
      sink_.slash();
      step_work(1);
    } else {
      sink_.data(kind, w, d);
      step_work(1 + std::max(w, 0));
    }
    if (repeat != 1) {
      sink_.end(true);
      close_work();
    }
  }

  constexpr bool item(int depth) {
    int repeat = number();
    if (repeat == -2 || repeat == 0) return false;
    const bool counted = repeat > 0;
    if (!counted) repeat = 1;
    const int c = peek();
    if (c == '(') {
      ++pos_;
      if (depth == 0) sink_.reversion_here();
      return group(repeat, depth + 1);
    }
    if (c == '\'' || c == '"') {
      if (counted) return false;
      return literal(static_cast<char>(c));
    }
    ++pos_;
    int w = 0;
    int d = -1;
    switch (c) {
      case 'I':
        w = number();
        if (w <= 0) return false;
        if (eat('.')) {
          d = number();
          if (d < 0) return false;
        }
        repeated(repeat, Data::I, w, d, false);
        return true;
      case 'F':
      case 'D':
        w = number();
        if (w <= 0 || !eat('.')) return false;
        d = number();
        if (d < 0 || d > kMaxDigits) return false;
        repeated(repeat, c == 'F' ? Data::F : Data::D, w, d, false);
        return true;
      case 'A':
        w = number();
        if (w == 0 || w == -2) return false;
        repeated(repeat, Data::A, w, -1, false);
        return true;
      case 'X':  // the count in front is the distance
        sink_.move(repeat);
        step_work(1 + repeat);
        return true;
      case 'T':
        if (counted) return false;
        w = number();
        if (w <= 0) return false;
        sink_.tab(w);
        step_work(1 + w);
        return true;
      case '/':
        repeated(repeat, Data::I, 0, -1, true);
        return true;
      default:
        return false;
    }
  }

  constexpr bool literal(char delim) {
    ++pos_;  // opening delimiter; blanks inside are kept
    const std::size_t start = pos_;
    long long length = 0;  // with doubled delimiters counted once
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const char ch = text_[pos_++];
      if (ch == delim) {
        if (pos_ < text_.size() && text_[pos_] == delim) {
          ++length;
          ++pos_;
          continue;
        }
        break;
      }
      ++length;
    }
    sink_.literal(text_.substr(start, pos_ - 1 - start), delim);
    step_work(1 + length);
    return true;
  }

  std::string_view text_;
  Sink& sink_;
  std::size_t pos_ = 0;
  std::size_t open_at_ = 0;
  long long work_ = 0;
  long long mult_[kMaxDepth * 2 + 2] = {1};
  int wdepth_ = 0;
};

// A sink that keeps nothing: for checking a text.
struct CheckOnly {
  constexpr void begin(int, bool) {}
  constexpr void end(bool) {}
  constexpr void data(Data, int, int) {}
  constexpr void move(int) {}
  constexpr void tab(int) {}
  constexpr void slash() {}
  constexpr void literal(std::string_view, char) {}
  constexpr void reversion_here() {}
};

// Whether `text` is a layout the record layer accepts.
constexpr bool parses(std::string_view text) {
  CheckOnly sink;
  return Parser<CheckOnly>(text, sink).run();
}

// Called only when a layout literal does not parse; being no constant
// expression, it turns that layout into a build error.
void layout_does_not_parse();

}  // namespace layout_syntax

// The layout of a format-directed statement.
class Layout {
 public:
  // Layouts in the program's own code: checked while the program is built.
  consteval Layout(const char* text) : Layout(std::string_view(text)) {}  // NOLINT
  consteval Layout(std::string_view text)                                 // NOLINT
      : data_(text.data()), size_(text.size() | kConstantBit) {
    if (!layout_syntax::parses(text)) layout_syntax::layout_does_not_parse();
  }
  // A layout that arrives as data: checked when its statement runs.
  static constexpr Layout from_data(std::string_view text) { return Layout(text, 0); }

  constexpr std::string_view text() const { return {data_, size_ & ~kConstantBit}; }
  // A layout of the program's own code: its text is constant data that
  // no statement can change, so the same address always holds the same
  // text.
  constexpr bool constant() const { return (size_ & kConstantBit) != 0; }

 private:
  // The flag rides in the top bit of the length, which no text reaches:
  // two words travel to a statement in registers, where a third would
  // send the whole layout through memory on every call.
  static constexpr std::size_t kConstantBit = ~(~std::size_t{0} >> 1);
  constexpr Layout(std::string_view text, int /*unchecked*/)
      : data_(text.data()), size_(text.size() & ~kConstantBit) {}
  const char* data_;
  std::size_t size_;
};

}  // namespace rec
