// The package's fatal stops: every condition the analysis cannot continue
// from writes its message record to standard output, then the line that
// names the routine, and ends the program with a normal exit status.
#pragma once

#include <initializer_list>
#include <string_view>

#include "records/records.hpp"

namespace spline {

// Writes "GRIEVOUS ERROR IN <name>" (the name cut or padded to 7
// characters) to standard output and stops the program.
[[noreturn]] void splabort(std::string_view name);

// Writes the message record `layout` with `items` to standard output, then
// stops as splabort(name) does.
[[noreturn]] void grievous(std::string_view name, rec::Layout layout,
                           std::initializer_list<rec::Item> items = {});

}  // namespace spline
