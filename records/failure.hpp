// The failure report and the ends of a program: the plain stop, the normal
// end and the abnormal end after a report.
#pragma once

#include <string_view>

#include "records/records.hpp"

namespace rec::detail {

struct CloseFailure;  // channel.hpp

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
// Memory ran out in a statement on `unit` (negative: a text record): the
// report with code 113, context "malloc failure".
[[noreturn]] void out_of_memory(int unit, bool reading, std::string_view layout);
// Returns `code` when the statement has the matching exit; otherwise reports.
int fail(int code, std::string_view context, const ReportInfo& info, Exits exits);

// The report for a channel that failed while being closed: context
// "close", the unit and its file.
[[noreturn]] void close_failed(const CloseFailure& failure);

// Releases every channel and ends the process the way `how` says. A
// channel that fails at a plain stop turns it into the failure end with its
// report; after a failure report, a later failure adds nothing.
[[noreturn]] void end_program(Ending how);

}  // namespace rec::detail
