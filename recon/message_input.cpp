// The message input and the record sink (see message_input.hpp).
#include "message_input.hpp"

#include <algorithm>

#include "records/records.hpp"
#include "recon/recon.hpp"

namespace recon {

namespace detail {

LineSource& message_source() {
  static LineSource source;
  return source;
}

std::size_t& lines_read() {
  static std::size_t count = 0;
  return count;
}

LevelRecords*& record_sink() {
  static LevelRecords* sink = nullptr;
  return sink;
}

}  // namespace detail

int read_message_line(Line& line) {
  detail::LineSource& source = detail::message_source();
  if (source.lines != nullptr) {
    if (source.next >= source.lines->size()) return rec::kEndOfFile;
    // Cut at 70 characters and padded with blanks, as a read of "(a)" does.
    rec::assign_padded(line.span(), (*source.lines)[source.next]);
    ++source.next;
    ++detail::lines_read();
    return 0;
  }
  // Read into a scratch buffer so that the caller's line is left as it was
  // when the input has ended.
  Line next;
  const int st = rec::read(kMessageUnit, "(a)", {next}, rec::kEndExit);
  if (st != 0) return st;
  line = next;
  ++detail::lines_read();
  return 0;
}

}  // namespace recon
