// The failure report and program end.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "channel.hpp"
#include "failure.hpp"

namespace rec {
namespace detail {
namespace {

EndingHandler& ending_handler() {
  static EndingHandler handler = nullptr;
  return handler;
}

std::string_view message_of(int code) {
  switch (code) {
    case kErrorInFormat: return "error in format";
    case kIllegalUnit: return "illegal unit number";
    case kNullFileName: return "null file name";
    case kOffEndOfRecord: return "off end of record";
    case kBadListInput: return "incomprehensible list input";
    case kOutOfFreeSpace: return "out of free space";
    case kUnexpectedCharacter: return "read unexpected character";
    case kNewFileExists: return "'new' file exists";
    default: return {};
  }
}

// Writes all of `text` to standard error, whatever happens.
void write_stderr(std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(2, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}


// The report is built in a fixed buffer: it must still come out when memory
// has run out.
class ReportText {
 public:
  void add(std::string_view s) {
    const std::size_t n = std::min(s.size(), sizeof buf_ - size_);
    std::memcpy(buf_ + size_, s.data(), n);
    size_ += n;
  }
  void add_number(long long v) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    add(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
  }
  std::string_view view() const { return {buf_, size_}; }

 private:
  char buf_[1 << 14];
  std::size_t size_ = 0;
};

void write_report(int code, std::string_view context, const ReportInfo& info) {
  static ReportText text;
  text = ReportText{};
  text.add(context);
  text.add(": ");
  if (code == kEndOfFile) {
    text.add("end of file");
  } else if (const std::string_view msg = message_of(code); !msg.empty()) {
    text.add(msg);
  } else if (code > 0 && code < 100) {
    text.add(std::strerror(code));
  } else {
    text.add("illegal error number ");
    text.add_number(code);
  }
  text.add("\n");
  if (info.internal) {
    text.add("apparent state: internal I/O\n");
  } else if (info.unit >= 0) {
    text.add("apparent state: unit ");
    text.add_number(info.unit);
    if (info.name.empty()) {
      text.add(" (unnamed)\n");
    } else {
      text.add(" named ");
      text.add(info.name);
      text.add("\n");
    }
  }
  if (!info.layout.empty()) {
    text.add("last format: ");
    text.add(info.layout);
    text.add("\n");
  }
  text.add("lately ");
  text.add(info.opening ? "opening" : (info.reading ? "reading" : "writing"));
  text.add(" sequential formatted ");
  text.add(info.internal ? "internal" : "external");
  text.add(" IO\n");
  // Anything already queued for standard error comes first.
  (void)ChannelTable::instance().flush(kStderr);
  write_stderr(text.view());
}

void write_close_report(const CloseFailure& failure) {
  ReportInfo info;
  info.unit = failure.unit;
  info.name = failure.name;
  write_report(failure.code, "close", info);
}

}  // namespace

[[noreturn]] void end_program(Ending how) {
  // Ending while already ending (a report from inside the release below,
  // or from a handler) must not release again. The flag is cleared on
  // every way out, including a handler that throws.
  static bool ending = false;
  if (!ending) {
    ending = true;
    struct Clear {
      ~Clear() { ending = false; }
    } clear;
    // Every channel is flushed, cut and closed, even after a failure; the
    // first failure already gave the one report, so a later one only
    // loses nothing it can keep.
    const CloseFailure f = ChannelTable::instance().release_all();
    if (f.code != 0 && how == Ending::plain_stop) {
      write_close_report(f);
      how = Ending::failure;
    }
  }
  if (EndingHandler h = ending_handler()) {
    ChannelTable::instance().reset();
    h(how);
  }
  if (how == Ending::plain_stop) std::exit(0);
  std::abort();
}

[[noreturn]] void failure_report(int code, std::string_view context, const ReportInfo& info) {
  write_report(code, context, info);
  end_program(Ending::failure);
}

[[noreturn]] void out_of_memory(int unit, bool reading, std::string_view layout) {
  ReportInfo info;
  info.internal = unit < 0;
  info.unit = unit;
  info.reading = reading;
  info.layout = layout;
  if (const Channel* ch = ChannelTable::instance().find(unit)) info.name = ch->name();
  failure_report(kOutOfFreeSpace, "malloc failure", info);
}

[[noreturn]] void close_failed(const CloseFailure& failure) {
  write_close_report(failure);
  end_program(Ending::failure);
}

int fail(int code, std::string_view context, const ReportInfo& info, Exits exits) {
  if ((code == kEndOfFile && exits.end) || (code != kEndOfFile && exits.err)) return code;
  failure_report(code, context, info);
}

}  // namespace detail

void stop() { detail::end_program(Ending::plain_stop); }

EndingHandler set_ending_handler(EndingHandler handler) {
  EndingHandler old = detail::ending_handler();
  detail::ending_handler() = handler;
  return old;
}

}  // namespace rec
