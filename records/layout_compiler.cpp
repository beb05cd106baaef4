// The layout compiler: layout text to steps, and the cache of compiled
// layouts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>

#include "layout_compiler.hpp"

namespace rec::detail {

namespace {

constexpr int kMaxCount = 32767;  // repeat counts, widths, columns
constexpr int kMaxDigits = 500;   // fraction digits of F and D
constexpr int kMaxDepth = 32;     // group nesting
// Work of one pass through a layout: the characters its fields, texts and
// moves produce plus the group steps, with repeat counts multiplied out.
// Nested repeat counts could otherwise ask for 32767^32 steps before the
// first item, a statement that never ends. The system's layouts need a few
// hundred; longer records still come from reversion and long text items.
constexpr long long kMaxPassWork = 1 << 16;

class Compiler {
 public:
  explicit Compiler(std::string_view text) : text_(text) {}

  std::shared_ptr<RecordLayout> run() {
    auto layout = std::make_shared<RecordLayout>();
    layout_ = layout.get();
    skip_blanks();
    const std::size_t open_at = pos_;
    if (!eat('(')) return nullptr;
    if (!group(1, 0)) return nullptr;
    if (pass_work() > kMaxPassWork) return nullptr;
    layout->text = std::string(text_.substr(open_at, pos_ - open_at));
    return layout;
  }

 private:
  // Work of one pass (see kMaxPassWork), saturating just above the limit.
  long long pass_work() const {
    constexpr long long kCap = kMaxPassWork + 1;
    long long total = 0;
    long long mult[kMaxDepth * 2 + 2];
    int depth = 0;
    mult[0] = 1;
    for (const Step& s : layout_->steps) {
      long long cost = 1;
      switch (s.op) {
        case Op::Begin:
          total += mult[depth];
          mult[depth + 1] = std::min(kCap, mult[depth] * s.repeat);
          ++depth;
          continue;
        case Op::End:
          total += mult[depth];  // once per repetition
          --depth;
          continue;
        case Op::Lit:
          cost += static_cast<long long>(s.lit.size());
          break;
        default:
          cost += std::max(s.w, 0);
          break;
      }
      total += mult[depth] * cost;
      if (total > kCap) return kCap;
    }
    return std::min(total, kCap);
  }

  void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  int peek() {
    skip_blanks();
    return pos_ < text_.size() ? std::toupper(static_cast<unsigned char>(text_[pos_])) : -1;
  }
  bool eat(char c) {
    if (peek() == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Digits, blanks among them ignored; -1 when there are none.
  int number() {
    if (peek() < '0' || peek() > '9') return -1;
    long v = 0;
    while (peek() >= '0' && peek() <= '9') {
      v = v * 10 + (text_[pos_++] - '0');
      if (v > kMaxCount) return -2;
    }
    return static_cast<int>(v);
  }

  // Parses the items of a group whose "(" was just consumed, up to and
  // including its ")". Emits Begin ... End.
  bool group(int repeat, int depth) {
    if (depth >= kMaxDepth) return false;
    const int begin = static_cast<int>(layout_->steps.size());
    layout_->steps.push_back(Step{Op::Begin});
    layout_->steps.back().repeat = repeat;
    bool first = true;
    for (;;) {
      if (eat(')')) break;
      if (!first) eat(',');  // commas are optional around "/" and quoted text
      if (eat(')')) break;
      first = false;
      if (!item(depth)) return false;
    }
    const int end = static_cast<int>(layout_->steps.size());
    layout_->steps.push_back(Step{Op::End});
    layout_->steps[begin].match = end;
    layout_->steps[end].match = begin;
    return true;
  }

  void add(Step s, int repeat) {
    if (repeat == 1) {
      layout_->steps.push_back(std::move(s));
      return;
    }
    // "2F7.3" behaves as "(F7.3,F7.3)" but is not a reversion point.
    const int begin = static_cast<int>(layout_->steps.size());
    Step b{Op::Begin};
    b.repeat = repeat;
    b.synthetic = true;
    layout_->steps.push_back(b);
    layout_->steps.push_back(std::move(s));
    const int end = static_cast<int>(layout_->steps.size());
    Step e{Op::End};
    e.synthetic = true;
    layout_->steps.push_back(e);
    layout_->steps[begin].match = end;
    layout_->steps[end].match = begin;
  }

  bool item(int depth) {
    int repeat = number();
    if (repeat == -2 || repeat == 0) return false;
    const bool counted = repeat > 0;
    if (!counted) repeat = 1;
    const int c = peek();
    if (c == '(') {
      ++pos_;
      if (depth == 0) layout_->reversion = static_cast<int>(layout_->steps.size());
      return group(repeat, depth + 1);
    }
    if (c == '\'' || c == '"') {
      if (counted) return false;
      return literal(static_cast<char>(c));
    }
    ++pos_;
    Step s{Op::X};
    switch (c) {
      case 'I':
        s.op = Op::I;
        s.w = number();
        if (s.w <= 0) return false;
        if (eat('.')) {
          s.d = number();
          if (s.d < 0) return false;
        }
        layout_->has_data = true;
        add(s, repeat);
        return true;
      case 'F':
      case 'D':
        s.op = c == 'F' ? Op::F : Op::D;
        s.w = number();
        if (s.w <= 0 || !eat('.')) return false;
        s.d = number();
        if (s.d < 0 || s.d > kMaxDigits) return false;
        layout_->has_data = true;
        add(s, repeat);
        return true;
      case 'A':
        s.op = Op::A;
        s.w = number();
        if (s.w == 0 || s.w == -2) return false;
        layout_->has_data = true;
        add(s, repeat);
        return true;
      case 'X':  // the count in front is the distance
        s.op = Op::X;
        s.w = repeat;
        layout_->steps.push_back(s);
        return true;
      case 'T':
        if (counted) return false;
        s.op = Op::T;
        s.w = number();
        if (s.w <= 0) return false;
        layout_->steps.push_back(s);
        return true;
      case '/':
        // "3/" as a repeated step, not three copies of it: the compiled
        // layout stays proportional to its text.
        add(Step{Op::Slash}, repeat);
        return true;
      default:
        return false;
    }
  }

  bool literal(char delim) {
    ++pos_;  // opening delimiter; blanks inside are kept
    Step s{Op::Lit};
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const char ch = text_[pos_++];
      if (ch == delim) {
        if (pos_ < text_.size() && text_[pos_] == delim) {
          s.lit.push_back(delim);
          ++pos_;
          continue;
        }
        break;
      }
      s.lit.push_back(ch);
    }
    layout_->steps.push_back(std::move(s));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  RecordLayout* layout_ = nullptr;
};

struct LayoutCache {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Compiled layouts live for the whole run; the system's layouts are a
  // fixed set, so the cache stops growing at a bound instead of evicting.
  static constexpr std::size_t kMaxEntries = 1024;
  std::unordered_map<std::string, std::shared_ptr<const RecordLayout>, Hash, std::equal_to<>> map;
};

}  // namespace

std::shared_ptr<const RecordLayout> compile(std::string_view text) {
  static LayoutCache cache;
  if (auto it = cache.map.find(text); it != cache.map.end()) return it->second;
  std::shared_ptr<const RecordLayout> layout = Compiler(text).run();
  if (layout && cache.map.size() < LayoutCache::kMaxEntries) cache.map.emplace(std::string(text), layout);
  return layout;
}

}  // namespace rec::detail
