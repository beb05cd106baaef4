// Statements on layouts of simple fields carried out in one straight pass,
// without a statement runner.
//
// Most statements the programs run are a record of plain fields on a layout
// already compiled: read a record that is whole in the input block, or write
// one to a channel between records. For those the runner's set-up (the
// target taken apart, the group stack, the failure context) and its walk
// cost more than the fields themselves. Each call here first makes sure the
// statement can end only in success, touching nothing: the layout is cached
// and planned, the items fill its fields, every number reads cleanly, the
// channel stands between records. Then it transfers the fields and leaves
// the channel as the runner would have. When anything is otherwise it
// returns false having done nothing at all, and the caller runs the
// statement the general way, which meets the same case and reports it.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace rec::detail {

// Each returns true with the statement done (its status is 0), or false
// with nothing done.
bool read_direct(int unit, Layout layout, std::span<const Into> items);
bool read_text_direct(std::string_view record, Layout layout, std::span<const Into> items);
bool write_direct(int unit, Layout layout, std::initializer_list<Item> items);
bool write_text_direct(std::span<char> record, Layout layout, std::initializer_list<Item> items);
// One text as a whole record ("(a)") on a channel between records.
bool write_record_direct(int unit, std::string_view text);
// A free-form write to a channel between records.
bool write_list_direct(int unit, std::initializer_list<Item> items);
// The usual free-form record, a few reals on one line, laid out straight
// into the channel's buffer: the first thing a free-form write tries.
bool write_list_reals(int unit, std::initializer_list<Item> items);

}  // namespace rec::detail

namespace rec {

// The fields of a prepared reading, at their fixed columns: I fields into
// integers, and `width` characters of A fields into `length` of text. The
// items' storage lies within [lowest, highest) and no two items share any
// of it, so the order in which the fields are stored does not matter.
struct PreparedRead::Fields {
  struct Number {
    std::size_t column;
    std::size_t width;
    char* into;
  };
  struct Text {
    std::size_t column;
    std::size_t width;
    std::size_t length;
    char* into;
  };
  std::vector<Number> numbers;
  std::vector<Text> texts;
  std::size_t reach = 0;  // a shorter record is read the general way
  const char* lowest = nullptr;
  const char* highest = nullptr;
};

}  // namespace rec

namespace rec::detail {

// The fields of a reading whose layout has fixed columns and whose items
// are texts and integers under I; nullptr when any of that is not so (every
// record is then read the general way).
std::unique_ptr<const PreparedRead::Fields> prepare_reading(Layout layout,
                                                            std::span<const Into> items);
// As read_direct and read_text_direct, through the prepared fields.
bool read_prepared(int unit, const PreparedRead::Fields& prepared);
bool read_text_prepared(std::string_view record, const PreparedRead::Fields& prepared);

}  // namespace rec::detail
