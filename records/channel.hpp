// The channel table: channels 0..99, each connected to a file or standard
// stream, with its output buffer and its input position.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "records/records.hpp"

namespace rec::detail {

// What every program needs before its first file: descriptors 0, 1 and 2
// open (on /dev/null when they are not), so that no file opened later can
// take their numbers, and the file-size limit and broken pipe signals
// ignored, so that such a write fails (EFBIG, EPIPE) instead of killing the
// process with every buffered record of every file.
void prepare_process();

// An output buffer is written out once it holds this much.
inline constexpr std::size_t kFlushAt = 1 << 16;

// Marks returned by Channel::at().
inline constexpr int kEndOfRecord = -2;  // the record ended (reads as a blank)
inline constexpr int kEndOfData = -3;    // the file ended

// One connected channel. Output is built record by record in a buffer and
// written in blocks; input is read in blocks and handed out a record at a
// time.
class Channel {
 public:
  bool connected() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // ---- Output ----
  // Starts a record: leaves read mode (writing continues where reading
  // stands) and opens a record in progress at the end of the buffer.
  // Returns 0, or the error of a channel that may not be written (an input
  // opened read-only).
  int begin_record();
  // Places `chars` at `column` (0-based) of the record in progress,
  // overwriting what is there and filling any gap before it with blanks.
  void place(std::size_t column, std::string_view chars);
  // Appends `chars` to the record in progress.
  void append(std::string_view chars);
  // Drops the record in progress (a statement that failed).
  void discard_record();
  // Ends the record in progress with its line-feed and starts the next one;
  // flushes when a block is full or the stream is interactive. A failed
  // write ends the program with the report naming this channel.
  void end_record();

  // Between two records of its writing, and writable: a whole record may
  // be added in one piece.
  bool between_written_records() const {
    return fd_ >= 0 && !reading_mode_ && write_denied_ == 0 && record_start_ == wbuf_.size();
  }
  // Adds one whole record (its line-feed is added here), as begin_record,
  // place and end_record would. The buffer is asked to grow once, for the
  // record and its line-feed together.
  void add_record(std::string_view chars) {
    if (wbuf_.size() + chars.size() + 1 > wbuf_.capacity()) grow(wbuf_, chars.size() + 1);
    wbuf_.append(chars);
    wbuf_.push_back('\n');
    record_ended();
  }
  // The same for a record whose characters the caller ended with the
  // line-feed: one copy into the buffer.
  void add_record_with_line_feed(std::string_view chars_and_line_feed) {
    if (wbuf_.size() + chars_and_line_feed.size() > wbuf_.capacity())
      grow(wbuf_, chars_and_line_feed.size());
    wbuf_.append(chars_and_line_feed);
    record_ended();
  }

  // ---- Input ----
  // The next record, when the channel stands between two records of its
  // reading and that record lies whole, line-feed included, in the block
  // already read. Nothing is consumed; false when any of that is not so.
  bool peek_whole_record(std::string_view& record) const {
    if (fd_ < 0 || !reading_mode_ || eof_ || !record_.empty() || rpos_ >= rbuf_.size())
      return false;
    const char* start = rbuf_.data() + rpos_;
    const void* nl = std::memchr(start, '\n', rbuf_.size() - rpos_);
    if (nl == nullptr) return false;
    record =
        std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(nl) - start));
    return true;
  }
  // Passes over the record peek_whole_record() gave, as a statement that
  // fetched it and read it to its end would.
  void take_peeked_record(std::size_t length) {
    rpos_ += length + 1;
    record_has_lf_ = true;
  }

  // Starts reading: pending output is written first (a failed write ends
  // the program with the report).
  void begin_reading();
  // Fetches the next record; at end of data the record is empty and has no
  // line-feed. Returns 0 or the errno value of a failed read.
  int next_record();
  // Character `i` (0-based) of the current record, or a mark.
  int at(std::size_t i) const {
    if (i < record_.size()) return static_cast<unsigned char>(record_[i]);
    return record_has_lf_ ? kEndOfRecord : kEndOfData;
  }
  // The current record's characters, and whether reading past them meets
  // the end of the record (read as blanks) rather than the end of the data.
  std::string_view record() const { return record_; }
  bool record_has_line_feed() const { return record_has_lf_; }
  // Skips the rest of the current record; a last line without its
  // line-feed leaves the file at its end.
  void skip_record();
  bool eof() const { return eof_; }
  // Once reading has met the end, every later read reports it at once.
  void mark_eof() { eof_ = true; }

 private:
  friend class ChannelTable;
  // Writes the whole records of the output buffer; returns 0 or an errno
  // value. After a failed or short write the file is cut back to the end
  // of its last whole record.
  int flush();
  // Where the next write lands in a regular file.
  off_t write_position() const;
  // After a record's line-feed: the next record starts here, and a full
  // block (or every record of an interactive stream) is written out.
  void record_ended() {
    written_ = true;
    record_start_ = wbuf_.size();
    if (wbuf_.size() >= kFlushAt || fd_ == 2 || interactive_) flush_or_end();
  }
  // Writes out the buffer; a failed write ends the program with the report.
  void flush_or_end();
  // A failed flush while the program runs: the report, then the end.
  [[noreturn]] void write_failed(int err) const;
  // Asks before `wanted` more bytes go into `buffer`.
  static void grow(const std::string& buffer, std::size_t wanted);

  int unit_ = -1;
  int fd_ = -1;
  bool is_std_ = false;
  // A standard stream on a terminal: each record is shown as it is made.
  // Asked once when the stream is connected, not once per record.
  bool interactive_ = false;
  bool regular_ = false;
  std::string name_;
  bool written_ = false;
  int write_denied_ = 0;  // errno a write gets; 0 when the channel is writable
  bool eof_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;

  // Output: whole records followed by the record in progress.
  std::string wbuf_;
  std::size_t record_start_ = 0;  // where the record in progress starts
  // Input: a block buffer and the current record.
  std::string rbuf_;
  std::size_t rpos_ = 0;
  bool reading_mode_ = false;
  std::string record_;
  bool record_has_lf_ = false;
};

// A channel that failed while it was being closed.
struct CloseFailure {
  int code = 0;  // 0: none
  int unit = -1;
  std::string name;
};

class ChannelTable {
 public:
  static constexpr int kChannels = 100;
  static ChannelTable& instance() {
    static ChannelTable table;
    return table;
  }

  int open(int unit, std::string_view name, std::string_view status, Exits exits);
  // Close and close_all report a failure (after every channel concerned was
  // released); release and release_all hand it back instead.
  void close(int unit);
  void close_all();
  CloseFailure release(int unit);
  CloseFailure release_all();
  // Releases every channel quietly and reconnects the standard ones.
  void reset();
  // The connected channel `unit`; an unconnected one is first opened on the
  // file fort.<unit> under UNKNOWN (failures report).
  Channel& ensure(int unit, bool reading, std::string_view layout);
  Channel* find(int unit) {
    if (unit < 0 || unit >= kChannels) return nullptr;
    Channel& ch = channels_[unit];
    return ch.connected() ? &ch : nullptr;
  }
  // Writes what is buffered for `unit`; 0 or an errno value.
  int flush(int unit);
  // The same, a failure reported as a failed write of the program is.
  void flush_or_fail(int unit);

 private:
  ChannelTable();
  void connect_standard();
  Channel channels_[kChannels];
};

}  // namespace rec::detail
