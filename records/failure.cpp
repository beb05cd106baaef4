// The failure report and program end.
#include <unistd.h>

#include <cerrno>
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

}  // namespace

[[noreturn]] void end_program(Ending how) {
  // A failure while closing (a write error) ends the program from inside
  // close_all(); that inner end must not close again. The flag is cleared
  // on every way out, including a handler that throws.
  static bool closing = false;
  if (!closing) {
    closing = true;
    struct Clear {
      ~Clear() { closing = false; }
    } clear;
    ChannelTable::instance().close_all();
  }
  if (EndingHandler h = ending_handler()) {
    ChannelTable::instance().reset();
    h(how);
  }
  if (how == Ending::plain_stop) std::exit(0);
  std::abort();
}

[[noreturn]] void failure_report(int code, std::string_view context, const ReportInfo& info) {
  std::string text(context);
  text += ": ";
  if (code == kEndOfFile) {
    text += "end of file";
  } else if (const std::string_view msg = message_of(code); !msg.empty()) {
    text += msg;
  } else if (code > 0 && code < 100) {
    text += std::strerror(code);
  } else {
    text += "illegal error number ";
    text += std::to_string(code);
  }
  text += '\n';
  if (info.internal) {
    text += "apparent state: internal I/O\n";
  } else if (info.unit >= 0) {
    text += "apparent state: unit ";
    text += std::to_string(info.unit);
    if (info.name.empty()) {
      text += " (unnamed)\n";
    } else {
      text += " named ";
      text += info.name;
      text += '\n';
    }
  }
  if (!info.layout.empty()) {
    text += "last format: ";
    text += info.layout;
    text += '\n';
  }
  text += "lately ";
  text += info.opening ? "opening" : (info.reading ? "reading" : "writing");
  text += " sequential formatted ";
  text += info.internal ? "internal" : "external";
  text += " IO\n";
  // Anything already queued for standard error comes first.
  (void)ChannelTable::instance().flush(kStderr);
  write_stderr(text);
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
