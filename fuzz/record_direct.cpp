// The record layer's one-pass statements against its layout runner, on
// arbitrary bytes: every statement is run both ways and everything it
// leaves behind must agree, byte for byte.
//
// Input as for record_layout: a kinds byte, a flags byte, the layout text
// up to the first line-feed, then the record text. The statements, with
// the error and end exits so that a failure is a status to compare:
//   1. read four items (and, flags bit 0, an array of three integers) out
//      of the record text as a text record;
//   2. write the values read into a text record of 1 to 64 characters;
//   3. write them as a record on a channel, and free-form after it;
//   4. read the record text as a file, record after record, to its end;
//   5. both readings again through a reading prepared once.
// Any difference between the two ways is a finding (the target traps).
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.hpp"
#include "fuzz/record_items.hpp"
#include "records/fixed_text.hpp"
#include "records/records.hpp"
#include "simple_fields.hpp"

namespace {

constexpr int kOutUnit = 20;
constexpr int kInUnit = 21;

using fuzz::into;
using fuzz::item;
using fuzz::Values;

// The values' bytes, so that two NaNs of the same bits compare equal.
void note_values(std::string& out, const Values& v) {
  const auto bytes = [&](const void* p, std::size_t n) {
    out.append(static_cast<const char*>(p), n);
  };
  bytes(v.i.data(), sizeof v.i);
  bytes(v.f.data(), sizeof v.f);
  bytes(v.d.data(), sizeof v.d);
  for (const auto& t : v.t) out.append(t.view());
  bytes(v.array.data(), sizeof v.array);
}

std::string file_text(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything the four statements leave behind, as one text.
std::string transcript(std::string_view layout_text, std::string_view record, unsigned kinds,
                       unsigned flags) {
  const rec::Layout layout = rec::Layout::from_data(layout_text);
  const bool with_array = (flags & 1u) != 0;
  const std::size_t text_length = (flags >> 3) * 2u + 1u;
  const rec::Exits exits = rec::kErrEndExit;
  std::string out;
  fuzz::run_program({{"in.txt", record}}, [&] {
    Values v;
    // The four chosen items, and the array when the flags ask for it.
    const auto on_items = [&](auto pick, auto array, auto&& statement) {
      return with_array ? statement({pick(0), pick(1), pick(2), pick(3), array})
                        : statement({pick(0), pick(1), pick(2), pick(3)});
    };
    const auto read = [&](auto&& statement) {
      const int st = on_items([&](int k) { return into(v, kinds, k); }, rec::Into(v.array), statement);
      out += std::to_string(st) + ";";
      note_values(out, v);
      return st;
    };
    const auto write = [&](auto&& statement) {
      const int st = on_items([&](int k) { return item(v, kinds, k); }, rec::Item(v.array), statement);
      out += std::to_string(st) + ";";
      return st;
    };

    read([&](std::initializer_list<rec::Into> items) {
      return rec::read_text(record, layout, items, exits);
    });

    std::vector<char> text(text_length, '?');
    write([&](std::initializer_list<rec::Item> items) {
      return rec::write_text(text, layout, items, exits);
    });
    out.append(text.data(), text.size());

    rec::open(kOutUnit, "out.txt", "UNKNOWN");
    write([&](std::initializer_list<rec::Item> items) {
      return rec::write(kOutUnit, layout, items, exits);
    });
    write([&](std::initializer_list<rec::Item> items) {
      return rec::write_list(kOutUnit, items, exits);
    });
    rec::close(kOutUnit);
    out += file_text("out.txt");

    rec::open(kInUnit, "in.txt", "OLD");
    // Every read consumes at least one record, so the file runs out within
    // this many statements.
    for (std::size_t n = 0; n <= record.size() + 1; ++n) {
      if (read([&](std::initializer_list<rec::Into> items) {
            return rec::read(kInUnit, layout, items, exits);
          }) != 0)
        break;
    }
    rec::close(kInUnit);

    // The same readings through a reading prepared once: of the record
    // text, then of the file, record after record, to its end.
    on_items([&](int k) { return into(v, kinds, k); }, rec::Into(v.array),
             [&](std::initializer_list<rec::Into> items) {
               rec::PreparedRead reading(layout, items);
               out += std::to_string(reading.read_text(record, exits)) + ";";
               note_values(out, v);
               rec::open(kInUnit, "in.txt", "OLD");
               for (std::size_t n = 0; n <= record.size() + 1; ++n) {
                 const int st = reading.read(kInUnit, exits);
                 out += std::to_string(st) + ";";
                 note_values(out, v);
                 if (st != 0) break;
               }
               rec::close(kInUnit);
               return 0;
             });
  });
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in = fuzz::as_text(data, size);
  fuzz::Steering steer;
  if (!fuzz::take_steering(in, steer)) return 0;
  const std::vector<std::string_view> parts = fuzz::split(in, '\n', 2);
  const std::string_view layout = parts[0];
  const std::string_view record = parts.size() > 1 ? parts[1] : std::string_view();

  rec::detail::enable_planned_fields(false);
  const std::string general = transcript(layout, record, steer.kinds, steer.flags);
  rec::detail::enable_planned_fields(true);
  const std::string direct = transcript(layout, record, steer.kinds, steer.flags);
  if (general != direct) __builtin_trap();
  return 0;
}
