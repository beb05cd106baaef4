// The utilities' one way of ending the program on input they cannot work
// with: a message record, then the plain stop (normal exit status).
#pragma once

#include <initializer_list>
#include <string_view>

#include "records/records.hpp"

namespace metutil {

// Writes the record `layout` with `items` on channel `unit` and stops.
[[noreturn]] void stop_with_message(int unit, rec::Layout layout,
                                    std::initializer_list<rec::Item> items = {});

}  // namespace metutil
