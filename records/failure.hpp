// The failure report and the ends of a program: the plain stop, the normal
// end and the abnormal end after a report.
#pragma once

#include <string_view>

#include "records/records.hpp"

namespace rec::detail {

// What the failure report says about the statement that failed.
struct ReportInfo {
  bool internal = false;       // text record instead of a channel
  int unit = 0;                // negative: no state line
  std::string_view name;       // empty: "(unnamed)"
  std::string_view layout;     // empty: no layout line
  bool reading = false;
  bool opening = false;
};

// Writes the report to standard error, closes every channel and ends the
// program abnormally.
[[noreturn]] void failure_report(int code, std::string_view context, const ReportInfo& info);
// Returns `code` when the statement has the matching exit; otherwise reports.
int fail(int code, std::string_view context, const ReportInfo& info, Exits exits);

// Closes every channel and ends the process the way `how` says.
[[noreturn]] void end_program(Ending how);

}  // namespace rec::detail
