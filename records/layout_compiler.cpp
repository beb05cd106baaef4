// The layout compiler: layout text to steps (the parser of
// records/layout.hpp, the same one that checks layout literals while the
// program is built), and the cache of compiled layouts.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout_compiler.hpp"
#include "simple_fields.hpp"
#include "records/layout.hpp"

namespace rec::detail {

namespace {

// Builds the steps of a RecordLayout from what the parser finds.
class StepSink {
 public:
  explicit StepSink(RecordLayout& layout) : layout_(layout) {}

  void begin(int repeat, bool synthetic) {
    open_.push_back(static_cast<int>(layout_.steps.size()));
    Step b{Op::Begin};
    b.repeat = repeat;
    b.synthetic = synthetic;
    layout_.steps.push_back(b);
  }
  void end(bool synthetic) {
    const int begin = open_.back();
    open_.pop_back();
    const int end = static_cast<int>(layout_.steps.size());
    Step e{Op::End};
    e.synthetic = synthetic;
    layout_.steps.push_back(e);
    layout_.steps[static_cast<std::size_t>(begin)].match = end;
    layout_.steps[static_cast<std::size_t>(end)].match = begin;
  }
  void data(layout_syntax::Data kind, int w, int d) {
    static constexpr Op kOps[] = {Op::I, Op::F, Op::D, Op::A};
    Step s{kOps[static_cast<int>(kind)]};
    s.w = w;
    s.d = d;
    layout_.steps.push_back(s);
    layout_.has_data = true;
  }
  void move(int n) {
    Step s{Op::X};
    s.w = n;
    layout_.steps.push_back(s);
  }
  void tab(int column) {
    Step s{Op::T};
    s.w = column;
    layout_.steps.push_back(s);
  }
  void slash() { layout_.steps.push_back(Step{Op::Slash}); }
  void literal(std::string_view raw, char delimiter) {
    Step s{Op::Lit};
    for (std::size_t i = 0; i < raw.size(); ++i) {
      s.lit.push_back(raw[i]);
      if (raw[i] == delimiter) ++i;  // two in a row stand for one
    }
    layout_.steps.push_back(std::move(s));
  }
  void reversion_here() { layout_.reversion = static_cast<int>(layout_.steps.size()); }

 private:
  RecordLayout& layout_;
  std::vector<int> open_;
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

RecentLayout g_recent_layouts[kRecentLayouts];

const RecordLayout* compile(std::string_view text, std::shared_ptr<const RecordLayout>& keep,
                            bool constant) {
  static LayoutCache cache;
  RecentLayout& slot = recent_layout_slot(text);
  // The same address may hold other text by now (a layout that arrived as
  // data), so the text is compared too, unless it is constant.
  if (slot.data == text.data() && slot.size == text.size() &&
      (constant || std::string_view(*slot.key) == text))
    return slot.layout;
  if (auto it = cache.map.find(text); it != cache.map.end()) {
    slot = {text.data(), text.size(), &it->first, it->second.get()};
    return it->second.get();
  }
  auto built = std::make_shared<RecordLayout>();
  StepSink sink(*built);
  layout_syntax::Parser<StepSink> parser(text, sink);
  if (!parser.run()) return nullptr;
  built->text = std::string(parser.text());
  built->fields = plan_fields(*built);
  const RecordLayout* layout = built.get();
  if (cache.map.size() < LayoutCache::kMaxEntries) {
    cache.map.emplace(std::string(text), std::move(built));
  } else {
    keep = std::move(built);
  }
  return layout;
}

}  // namespace rec::detail
