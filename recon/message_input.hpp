// The message input: where the decoders' next line comes from.
//
// By default lines are read from channel 12, the file of messages the host
// program opened. A host that holds the messages in memory (the feed decoder
// splits a day's traffic into products first) installs the lines of one
// message instead; the decoders then meet the end of their input at the end
// of those lines, exactly as at the end of a file. The room also counts the
// lines handed out, so that a host can tell two identical lines apart by
// where they stand.
//
// Level records that the decoders write at once can likewise be collected
// instead of written: with a sink installed, `out` and `dropout` append each
// finished record (as the text it would have been on the channel) to it.
// A host collects one message's records and keeps them only when the
// message was decoded to its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "recon/feed.hpp"

namespace recon::detail {

// Lines of an in-memory message source; `next` is the index of the line the
// next read hands out.
struct LineSource {
  const std::vector<std::string_view>* lines = nullptr;
  std::size_t next = 0;
};

// The installed source, or one with no lines (read from channel 12).
LineSource& message_source();

// Number of lines read since the program started (either source).
std::size_t& lines_read();

// The installed record sink, or nullptr (write to the caller's channel).
LevelRecords*& record_sink();

// Installs a source and a sink for the lifetime of the object and puts back
// what was there before.
class MessageScope {
 public:
  MessageScope(const std::vector<std::string_view>* lines, std::size_t first, LevelRecords* sink)
      : saved_source_(message_source()), saved_sink_(record_sink()) {
    message_source() = LineSource{lines, first};
    record_sink() = sink;
  }
  ~MessageScope() {
    message_source() = saved_source_;
    record_sink() = saved_sink_;
  }
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;

 private:
  LineSource saved_source_;
  LevelRecords* saved_sink_;
};

}  // namespace recon::detail
