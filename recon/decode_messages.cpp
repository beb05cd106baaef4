// Decoding a whole feed of messages as it arrives from the communications
// line: WMO headings, blank lines, "000" lines and one message after another.
#include <string_view>

#include "recon/recon.hpp"
#include "message_input.hpp"
#include "products.hpp"
#include "text_fields.hpp"

namespace recon {

namespace {

bool is_part_a(const Line& line) { return line.view().substr(0, 4) == "XXAA"; }

}  // namespace

void decode_messages(MessageKind kind, std::int32_t unit, std::int32_t year, std::int32_t month,
                     std::int32_t reference_day, std::int32_t platform) {
  detail::decode_loop(kind, unit, year, month, reference_day, platform, nullptr);
}

namespace detail {

namespace {

// With the messages in memory the host can look ahead: a RECCO bulletin
// whose first line after the heading is an observation is in the modern
// layout (its aircraft comes after the observations, in a remark line).
bool next_is_observation() {
  const LineSource& source = message_source();
  if (source.lines == nullptr) return false;
  for (std::size_t k = source.next; k < source.lines->size(); ++k) {
    const std::string_view l = (*source.lines)[k];
    if (blank30(l)) continue;
    return starts_with(l, "97779") || starts_with(l, "95559");
  }
  return false;
}

}  // namespace

void decode_loop(MessageKind kind, std::int32_t unit, std::int32_t year, std::int32_t month,
                 std::int32_t reference_day, std::int32_t platform, const MessageGuard* guard) {
  auto starts_message = [kind](const Line& l) {
    return kind == MessageKind::drop ? is_part_a(l) : is_heading(l.view());
  };
  Line line;
  bool pending = false;  // the line buffer holds a start line not yet decoded
  for (;;) {
    if (!pending && read_message_line(line) != 0) return;
    pending = false;
    if (!starts_message(line)) continue;
    // Where the start line stands: two messages may begin with the same
    // text (a retransmission), so they are told apart by position.
    const std::size_t start_count = lines_read();
    const std::size_t resume = message_source().next;
    const bool modern = kind == MessageKind::recco && next_is_observation();
    auto decode = [&] {
      switch (kind) {
        case MessageKind::drop: {
          const std::int32_t positioned = 1;
          drop(unit, platform, positioned, year, month, reference_day, line);
          break;
        }
        case MessageKind::recco:
          if (modern) {
            mrecco(unit, year, month, reference_day, line);
          } else {
            recco(unit, year, month, reference_day, line);
          }
          break;
        case MessageKind::vortex: vortex(unit, year, month, reference_day, line); break;
      }
    };
    if (guard == nullptr) {
      decode();
    } else {
      switch ((*guard)(resume, line.view(), decode)) {
        case MessageEnd::decoded: break;
        case MessageEnd::input_ended: return;
        case MessageEnd::failed:
          // Nothing of the message is kept; the search for the next one goes
          // on from the line after its start line.
          message_source().next = resume;
          continue;
      }
    }
    // A decoder stops at the first line it does not take, which may start
    // the next message. When it read no line at all the input ended inside
    // the message; the next read then meets the end too.
    pending = starts_message(line) && lines_read() != start_count;
  }
}

}  // namespace detail

}  // namespace recon
